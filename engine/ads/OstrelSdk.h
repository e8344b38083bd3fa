// The second ad network's SDK ("Ostrel"): placements by id (an interstitial
// video on the default placement, a rewarded video, a banner), loaded by the
// SDK itself once it is initialised and again after each show. The game
// registers listeners; their callbacks run on the main thread, in the frame
// after the event. Every call is a main-thread call. In test mode the test
// pictures shipped with the game fill every placement; otherwise the ad
// server of the project settings does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdScreen.h"

namespace gh::ads {

enum class OstrelShowResult { Failed, Skipped, Finished };
enum class OstrelBannerPosition { TOP_LEFT, TOP_CENTER, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_CENTER, BOTTOM_RIGHT, CENTER };

class OstrelListener {
public:
    virtual ~OstrelListener() = default;
    virtual void OnOstrelAdsReady(const std::string& placementId) = 0;
    virtual void OnOstrelAdsDidError(const std::string& message) = 0;
    virtual void OnOstrelAdsDidStart(const std::string& placementId) = 0;
    virtual void OnOstrelAdsDidFinish(const std::string& placementId, OstrelShowResult result) = 0;
};

class OstrelSdk : public AdNetwork {
public:
    OstrelSdk();
    ~OstrelSdk() override;
    static OstrelSdk* Current();

    static constexpr const char* kDefaultPlacement = "video";

    // Starts initialising; isInitialized turns true in a later frame.
    void Initialize(const std::string& gameId, bool testMode);
    bool isInitialized() const { return m_initialized; }
    bool testMode() const { return m_testMode; }
    // Seconds the initialisation takes (tests lengthen it to see banners wait).
    float initializeSeconds = 0;

    // A listener stays registered until removed; one removed (or destroyed after removal) hears nothing more.
    void AddListener(OstrelListener* listener);
    void RemoveListener(OstrelListener* listener);

    bool IsReady(const std::string& placementId = kDefaultPlacement);
    void Show(const std::string& placementId = kDefaultPlacement);

    void SetBannerPosition(OstrelBannerPosition position) { m_bannerPosition = position; }
    void ShowBanner(const std::string& placementId);
    // Hides the banner; `destroy` also forgets it (the next show loads a new one).
    void HideBanner(bool destroy = false);
    bool bannerVisible() const;
    // A banner was asked for and not hidden since (it shows once its picture has loaded).
    bool bannerWanted() const { return m_bannerWanted; }

    void OnFrameBegin() override;

private:
    struct Placement {
        enum Status { Idle, Loading, Ready, Failed, Showing } status = Idle;
        AdCreative creative;
        double expiresAt = 0;
        double retryAt = 0;
        uint64_t generation = 0;
    };
    std::string kindOf(const std::string& placementId) const;
    void load(const std::string& placementId);
    void loaded(const std::string& placementId, uint64_t generation, Result<AdCreative> r);
    void notify(std::function<void(OstrelListener&)> call);
    void placeBanner();

    bool m_initialized = false, m_initializing = false, m_testMode = true;
    double m_initAt = 0;              // lockstep: when the initialisation is done
    std::function<void()> m_started;  // lockstep: what runs then
    std::string m_gameId;
    std::vector<OstrelListener*> m_listeners;
    std::map<std::string, Placement> m_placements;
    OstrelBannerPosition m_bannerPosition = OstrelBannerPosition::BOTTOM_CENTER;
    std::string m_bannerPlacement;
    bool m_bannerWanted = false;
    int m_bannerId = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

AdAnchor ToAnchor(OstrelBannerPosition p);

} // namespace gh::ads

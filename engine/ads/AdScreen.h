// The ad layer over the game: banners anchored at a screen edge or corner and
// full-screen ads (interstitials, videos, rewarded ads) drawn over every
// canvas and GUI label. While a full-screen ad is up the game's time stands
// still and its input reads nothing; the ad takes every press, and its close
// (or skip) button ends it. All of it runs on the main thread; the networks'
// SDKs hand their creatives over through the dispatcher.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/AdCreative.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/ui/UiTypes.h"

struct ImDrawList;

namespace gh::ads {

enum class AdAnchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// How a full-screen ad ended.
enum class AdEnd { Finished, Skipped };

struct FullScreenAd {
    AdCreative creative;
    std::string network;        // shown in the corner badge ("Kestro")
    bool testAd = true;         // a "Test ad" badge
    bool rewarded = false;      // the reward arrives when the play time has run out
    float playSeconds = 3;      // counted down on screen; the close button appears after it
    float skipAfterSeconds = -1; // a skip button from this moment on; negative: none
    std::function<void()> onReward;   // main thread, at most once
    std::function<void(AdEnd)> onEnd; // main thread, once (not when the engine shuts down first)
};

struct BannerAd {
    AdCreative creative;
    std::string network;
    bool testAd = true;
    AdAnchor anchor = AdAnchor::Bottom;
    float widthDp = 320, heightDp = 50; // density-independent size, scaled to the screen
};

class AdScreen : public EngineSystem {
public:
    static constexpr int kOrder = 850; // draws before the UI system closes its frame
    AdScreen();
    ~AdScreen() override;
    static AdScreen* Current();

    // Banners: a new one is visible at once; every Add has a Remove (or the screen's end).
    int AddBanner(BannerAd banner);
    void SetBannerVisible(int id, bool visible);
    void RemoveBanner(int id);
    bool bannerVisible(int id) const;
    // Where a banner shows on the screen now (pixels, origin top-left), if it is visible.
    std::optional<Rect> bannerRect(int id) const;
    // How far up from the screen's bottom edge the visible banners reach (pixels, 0 for none):
    // hints and captions at the bottom sit above it, so no ad ever covers them.
    static float BottomInset();

    // Takes over the screen. False (and nothing happens) while another full-screen ad is up.
    bool ShowFullScreen(FullScreenAd ad);
    bool showingFullScreen() const { return m_full.has_value(); }
    const FullScreenAd* fullScreenAd() const { return m_full ? &m_full->ad : nullptr; }
    float fullScreenElapsed() const { return m_full ? m_full->elapsed : 0; }
    // The buttons of the full-screen ad, when they show (tests press them).
    std::optional<Rect> closeButtonRect() const;
    std::optional<Rect> skipButtonRect() const;

    // Where taps on a creative lead; tests replace it so nothing opens.
    std::function<bool(const std::string&)> openUrl;
    // Runs nobody watches (headless, scripted) close a full-screen ad this long after its close
    // button shows, as a player would; negative: only a press closes it.
    float autoCloseSeconds = -1;

    void OnFrameBegin() override;
    void OnGUIEnd() override;
    void OnFocus(bool focused) override;

private:
    struct Full {
        FullScreenAd ad;
        float elapsed = 0;
        bool rewardGiven = false;
        float savedTimeScale = 1;
        bool savedMouseCapture = false;
    };
    struct Banner {
        BannerAd ad;
        bool visible = true;
    };
    bool takePress(Vec2 position);
    void endFullScreen(AdEnd how);
    void freeze();
    Rect creativeRect(const AdCreative& c, const Rect& area) const;
    Rect bannerRectOf(const Banner& b) const;
    void drawCreative(ImDrawList* list, const AdCreative& c, const Rect& area) const;
    void drawBanner(const Banner& b);
    void drawFullScreen();

    std::map<int, Banner> m_banners;
    int m_nextBanner = 1;
    std::optional<Full> m_full;
    bool m_captureSet = false;
};

// Adds the ad layer to the engine once, after the UI system (later calls return the same one).
AdScreen* InstallAdScreen(Engine& engine);

} // namespace gh::ads

// The ad identifiers of both networks and their test-mode switches. Sits on
// the ad facade's object; the adapters read every identifier through the
// getters, which give the first network's published test units while its test
// switch is on.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace game {

class AdUnitID : public gh::Component {
public:
    bool UseOstrelTestAds = true;
    std::string AndroidGameID;
    std::string IOSGameID; // this build reads no iOS field
    bool UseKestroTestAds = true;
    std::string AndroidBannerAd, AndroidInterstitialAd, AndroidRewardedAd, AndroidMrecAd, AndroidNativeAd;
    std::string IOSBannerAd, IOSInterstitialAd, IOSRewardedAd, IOSMrecAd, IOSNativeAd;

    bool GetOstrelTestAds() const { return UseOstrelTestAds; }
    std::string GetGameID() const { return AndroidGameID; }
    std::string GetBannerID() const;
    std::string GetMrecID() const;     // in test mode the banner's test unit
    std::string GetInterstitialID() const;
    std::string GetRewardedID() const;
    std::string GetNativeID() const;

    static void Fields(auto& f)
    {
        f("UseOstrelTestAds", &AdUnitID::UseOstrelTestAds);
        f("AndroidGameID", &AdUnitID::AndroidGameID);
        f("IOSGameID", &AdUnitID::IOSGameID);
        f("UseKestroTestAds", &AdUnitID::UseKestroTestAds);
        f("AndroidBannerAd", &AdUnitID::AndroidBannerAd);
        f("AndroidInterstitialAd", &AdUnitID::AndroidInterstitialAd);
        f("AndroidRewardedAd", &AdUnitID::AndroidRewardedAd);
        f("AndroidMrecAd", &AdUnitID::AndroidMrecAd);
        f("AndroidNativeAd", &AdUnitID::AndroidNativeAd);
        f("IOSBannerAd", &AdUnitID::IOSBannerAd);
        f("IOSInterstitialAd", &AdUnitID::IOSInterstitialAd);
        f("IOSRewardedAd", &AdUnitID::IOSRewardedAd);
        f("IOSMrecAd", &AdUnitID::IOSMrecAd);
        f("IOSNativeAd", &AdUnitID::IOSNativeAd);
    }
};

} // namespace game

// The identifiers, or the first network's published test units.
#include "AdUnitID.h"

#include "engine/ads/KestroSdk.h"

namespace game {

using gh::ads::KestroSdk;

// Each getter chooses between the SDK's test unit and the Android field at the moment it is
// called, so a change of UseKestroTestAds reaches the next ad object made, not those that already
// hold an identifier.
std::string AdUnitID::GetBannerID() const { return UseKestroTestAds ? KestroSdk::kTestBannerUnit : AndroidBannerAd; }
std::string AdUnitID::GetMrecID() const { return UseKestroTestAds ? KestroSdk::kTestBannerUnit : AndroidMrecAd; }
std::string AdUnitID::GetInterstitialID() const
{
    return UseKestroTestAds ? KestroSdk::kTestInterstitialUnit : AndroidInterstitialAd;
}
std::string AdUnitID::GetRewardedID() const { return UseKestroTestAds ? KestroSdk::kTestRewardedUnit : AndroidRewardedAd; }
std::string AdUnitID::GetNativeID() const { return UseKestroTestAds ? KestroSdk::kTestNativeUnit : AndroidNativeAd; }

} // namespace game

// The ad facade's requests.
#include "MonetizationManager.h"

namespace game {

void MonetizationManager::ShowInterstitial() { ++interstitialRequests; }
void MonetizationManager::ShowBanner() { ++bannerShows; }
void MonetizationManager::HideBanner() { ++bannerHides; }

} // namespace game

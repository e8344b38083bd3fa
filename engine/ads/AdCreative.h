// Ad creatives: the picture an ad shows and where a tap on it leads. A network
// loads one per ad on its worker thread, from its ad server over HTTP or, in
// test mode, from the test pictures shipped with the game. Anything missing,
// slow, oversized or malformed is "no fill" with a reason for the log.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace gh {
class Texture;
}

namespace gh::ads {

struct AdCreative {
    std::shared_ptr<Texture> image;
    std::string clickUrl;        // empty: tapping does nothing
    std::string caption;         // drawn over the picture (test ads say what they are)
    double expiresInSeconds = 3600;
    double durationSeconds = 0;  // video ads: how long they play
};

// What to load, and the limits to load it within.
struct CreativeRequest {
    std::string network;         // "kestro", "ostrel": the server's folder and the test pictures' prefix
    std::string kind;            // "banner", "mrec", "interstitial", "rewarded", "video", ...
    std::string unitId;          // the ad unit or placement, sent to the server
    bool testMode = true;
    std::string testImagePath;   // test mode: the shipped picture (found on the main thread)
    std::string server;          // not test mode: the ad server's base URL
    double timeoutSeconds = 5;
    size_t maxDescriptionBytes = 16 * 1024;
    size_t maxImageBytes = 2 * 1024 * 1024;
    int maxImageSide = 2048;     // pixels
    std::string caFile;
};

// Blocking; run it on the network's worker. `cancel` ends a transfer early.
Result<AdCreative> LoadCreative(const CreativeRequest& request, const std::atomic<bool>* cancel);

// Decodes a picture from memory within the side limit.
Result<std::shared_ptr<Texture>> DecodeImage(const std::string& bytes, int maxSide, const std::string& what);

} // namespace gh::ads

// Loading a creative: the server's description, then its picture; or the test picture.
#include "AdCreative.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "engine/core/Json.h"
#include "engine/net/Http.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/render/Texture.h"

namespace gh::ads {

namespace {

using Fail = Result<AdCreative>;

// A finite number outside lo..hi is pulled to the nearer end, but a missing, non-numeric or
// non-finite value gives the fallback. For durationSeconds (fallback 5, range 1 to 60), 600
// becomes 60 while the string "10" becomes 5.
double Bounded(const nlohmann::json& j, const char* key, double fallback, double lo, double hi)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

} // namespace

// Reads the picture's header before decoding it, so the side limit is applied before memory for
// the pixels is taken. `what` names the picture in the failure message.
Result<std::shared_ptr<Texture>> DecodeImage(const std::string& bytes, int maxSide, const std::string& what)
{
    using R = Result<std::shared_ptr<Texture>>;
    int w = 0, h = 0, n = 0;
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb_image takes the length as an int, so the size is tested before the casts in this
    // condition and in the load below.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX) || !stbi_info_from_memory(data, int(bytes.size()), &w, &h, &n))
        return R::Fail(what + " is not a picture");
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return R::Fail(what + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                       std::to_string(maxSide) + " a side");
    // The last argument asks for four channels whatever the picture holds, which is why the copy
    // below counts 4 bytes a pixel; n only receives the file's own channel count.
    stbi_uc* pixels = stbi_load_from_memory(data, int(bytes.size()), &w, &h, &n, 4);
    if (!pixels) return R::Fail(what + " cannot be decoded");
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->repeat = false;
    t->mipmaps = false;
    t->pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return t;
}

// Test mode reads the shipped picture and returns without a request. Otherwise two requests follow
// each other, the JSON description and then the picture it names, and the first failure ends the
// load with its reason.
Result<AdCreative> LoadCreative(const CreativeRequest& r, const std::atomic<bool>* cancel)
{
    AdCreative c;
    if (r.testMode) {
        if (r.testImagePath.empty()) return Fail::Fail("no test picture for " + r.network + " " + r.kind);
        auto bytes = ReadTextFile(r.testImagePath, r.maxImageBytes);
        if (!bytes) return Fail::Fail("test picture " + bytes.error());
        auto image = DecodeImage(bytes.value(), r.maxImageSide, r.testImagePath);
        if (!image) return Fail::Fail(image.error());
        c.image = image.value();
        c.durationSeconds = 5;
        return c;
    }
    if (r.server.empty()) return Fail::Fail("no ad server set");
    // Resolving a relative address replaces whatever follows the base's last slash. Without the
    // added slash, a base ending in /ads would lose that folder.
    std::string base = r.server.back() == '/' ? r.server : r.server + "/";
    std::string url = net::ResolveUrl(base, r.network + "/" + r.kind + ".json?unit=" + UrlEncode(r.unitId));
    if (url.empty()) return Fail::Fail("the ad server address " + r.server + " is not a URL");

    net::HttpRequest req;
    req.url = url;
    req.timeoutSeconds = r.timeoutSeconds;
    // The connect limit can't exceed the whole timeout: a timeout of 5 gives 3 seconds to connect,
    // one of 0.5 gives 0.5.
    req.connectTimeoutSeconds = std::min(3.0, r.timeoutSeconds);
    req.maxBytes = r.maxDescriptionBytes;
    req.caFile = r.caFile;
    net::HttpResponse res = net::HttpGet(req, cancel);
    if (!res.ok) return Fail::Fail(url + ": " + res.error);
    // A 204 answer has no body, so it is caught here rather than reported as bad JSON.
    if (res.status == 204) return Fail::Fail(url + ": no ad to show");

    auto parsed = ParseJson(res.body, url, 4); // an ad's answer is one flat object
    if (!parsed || !parsed.value().is_object()) return Fail::Fail(url + ": the answer is not a JSON object");
    const nlohmann::json& j = parsed.value();
    auto image = j.find("image");
    if (image == j.end() || !image->is_string() || image->get<std::string>().empty())
        return Fail::Fail(url + ": the answer names no \"image\"");
    // Only the picture is required. A link that is absent or fails the check leaves clickUrl
    // empty, and the ad still loads.
    if (auto click = j.find("clickUrl"); click != j.end() && click->is_string()) {
        std::string link = click->get<std::string>();
        // Only web links: a creative must not make the system open anything else.
        if (net::CheckUrl(link).empty()) c.clickUrl = link;
    }
    if (auto cap = j.find("caption"); cap != j.end() && cap->is_string()) c.caption = cap->get<std::string>().substr(0, 120);
    c.expiresInSeconds = Bounded(j, "expiresInSeconds", 3600, 1, 86400);
    c.durationSeconds = Bounded(j, "durationSeconds", 5, 1, 60);

    // The picture's address may be relative to the description's. The request is reused, so the
    // timeouts and CA file carry over and only the address and byte limit change.
    req.url = net::ResolveUrl(url, image->get<std::string>());
    if (req.url.empty()) return Fail::Fail(url + ": the image address is not a URL");
    req.maxBytes = r.maxImageBytes;
    net::HttpResponse pic = net::HttpGet(req, cancel);
    if (!pic.ok) return Fail::Fail(req.url + ": " + pic.error);
    auto decoded = DecodeImage(pic.body, r.maxImageSide, req.url);
    if (!decoded) return Fail::Fail(decoded.error());
    c.image = decoded.value();
    return c;
}

} // namespace gh::ads

// HTTP GET in the browser: the page's own XMLHttpRequest, with the game's address rules.
//
// A page has no threads here, so a worker's jobs run on the main thread at the start of a
// frame, and this call answers there: the request is synchronous, the one way a page can
// wait for an answer inside a call. The browser follows redirects itself; the address each
// answer came from is checked again against the same rules. A request the browser refuses
// (another origin without CORS headers, a blocked or closed server) comes back without a
// status, and says so.
#include "Http.h"

#include <cctype>
#include <cstdlib>

#include <emscripten.h>

namespace gh::net {

namespace {

// The URL's scheme and host as the browser parses them ("scheme\nhost"), or "" when it is not one.
EM_JS(char*, gh_url_parts, (const char* url), {
    try {
        const u = new URL(UTF8ToString(url));
        return allocateUTF8(u.protocol.replace(/:$/, "") + "\n" + u.hostname);
    } catch (e) {
        return allocateUTF8("");
    }
});

// Fetches the URL; the answer in a malloc'd buffer of *size bytes (null on failure), the
// status in *status (0: the browser refused or could not reach it), the final address in *final.
EM_JS(char*, gh_http_get, (const char* url, int maxBytes, int* status, int* size, char** finalUrl, char** error), {
    HEAP32[status >> 2] = 0;
    HEAP32[size >> 2] = 0;
    HEAP32[finalUrl >> 2] = 0;
    HEAP32[error >> 2] = 0;
    const target = UTF8ToString(url);
    const xhr = new XMLHttpRequest();
    try {
        xhr.open("GET", target, false);
        // The bytes as they are: one char per byte.
        xhr.overrideMimeType("text/plain; charset=x-user-defined");
        xhr.send(null);
    } catch (e) {
        HEAP32[error >> 2] = allocateUTF8("the browser refused the request (blocked by CORS, or the server is unreachable): " + e.name);
        return 0;
    }
    HEAP32[status >> 2] = xhr.status;
    HEAP32[finalUrl >> 2] = allocateUTF8(xhr.responseURL || target);
    if (xhr.status === 0) {
        HEAP32[error >> 2] = allocateUTF8("the browser refused the request (blocked by CORS, or the server is unreachable)");
        return 0;
    }
    const text = xhr.responseText || "";
    if (text.length > maxBytes) {
        HEAP32[error >> 2] = allocateUTF8("answer larger than " + maxBytes + " bytes");
        return 0;
    }
    const out = _malloc(text.length + 1);
    for (let i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i) & 0xff;
    HEAP32[size >> 2] = text.length;
    return out;
});

// `ref` against `base` as the browser resolves links, or "".
EM_JS(char*, gh_url_resolve, (const char* base, const char* ref), {
    try {
        return allocateUTF8(new URL(UTF8ToString(ref), UTF8ToString(base)).href);
    } catch (e) {
        return allocateUTF8("");
    }
});

std::string Take(char* text)
{
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

bool IsLoopback(const std::string& host)
{
    return host == "localhost" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

} // namespace

std::string CheckUrl(const std::string& url)
{
    if (url.empty()) return "no address";
    std::string parts = Take(gh_url_parts(url.c_str()));
    size_t nl = parts.find('\n');
    if (nl == std::string::npos) return "not a URL: " + url;
    std::string scheme = parts.substr(0, nl), host = parts.substr(nl + 1);
    if (scheme == "https") return {};
    if (scheme == "http") {
        if (IsLoopback(host)) return {};
        return "plain http is only allowed to this machine, not to " + host + " (use https)";
    }
    return "unsupported scheme " + scheme;
}

std::string ResolveUrl(const std::string& base, const std::string& ref)
{
    return Take(gh_url_resolve(base.c_str(), ref.c_str()));
}

HttpResponse HttpGet(const HttpRequest& request, const std::atomic<bool>* cancel)
{
    HttpResponse out;
    if (std::string why = CheckUrl(request.url); !why.empty()) {
        out.error = why;
        return out;
    }
    if (cancel && cancel->load()) {
        out.error = "cancelled";
        return out;
    }
    int status = 0, size = 0;
    char* finalUrl = nullptr;
    char* error = nullptr;
    char* body = gh_http_get(request.url.c_str(), int(request.maxBytes), &status, &size, &finalUrl, &error);
    out.status = status;
    out.finalUrl = Take(finalUrl);
    out.error = Take(error);
    if (body) out.body.assign(body, size_t(size));
    std::free(body);
    if (!out.error.empty()) return out;
    // Where the browser's redirects ended must pass the same rules as the first address.
    if (std::string why = CheckUrl(out.finalUrl); !why.empty()) {
        out.error = "redirected to " + out.finalUrl + ": " + why;
        out.body.clear();
        return out;
    }
    if (status < 200 || status >= 300) {
        out.error = "HTTP " + std::to_string(status);
        out.body.clear();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace gh::net

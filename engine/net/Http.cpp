// libcurl's easy interface with the game's limits.
#include "Http.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <arpa/inet.h>
#include <netinet/in.h>

#include "Curl.h"

namespace gh::net {

namespace {

// State that one request shares with its two libcurl callbacks. It lives on HttpGet's stack, which
// is enough because easy_perform blocks until the transfer is over. The body pointer refers to a
// local string of the same hop, so text from a redirect answer never mixes with the next hop's.
struct Transfer {
    std::string* body;
    size_t maxBytes;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
};

// Appends each piece as it arrives and refuses the piece that would pass the limit, so the body
// never grows beyond maxBytes. With a limit of 65536 and 65000 bytes held, a piece of 536 still
// fits and one of 537 ends the transfer. Returning fewer bytes than given makes libcurl fail with
// a general write error, so tooLarge records the real reason.
size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body->size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0; // stops the transfer
    }
    t->body->append(data, n);
    return n;
}

// A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which HttpGet reports as
// "cancelled". A null cancel pointer means the request cannot be cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

struct UrlParts {
    std::string scheme, host;
    bool ok = false;
};

// Uses libcurl's own parser, so the host that is checked is read the same way as the host that is
// later contacted. With flags 0, text without a scheme is refused and ok stays false.
UrlParts Parse(const std::string& url)
{
    UrlParts out;
    const CurlApi* curl = Curl();
    if (!curl) return out;
    CURLU* u = curl->url();
    if (!u) return out;
    if (curl->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl->url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl->url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            out.scheme = scheme;
            out.host = host;
            out.ok = true;
        }
        // Both pointers start as null and curl_free accepts null, so this also covers a URL whose
        // scheme was read but whose host was not.
        curl->free(scheme);
        curl->free(host);
    }
    curl->url_cleanup(u);
    return out;
}

// This machine by address, not by the look of a name: an IPv4 literal in 127.0.0.0/8, the
// IPv6 literal ::1 (or an IPv4 loopback mapped into IPv6), or the name "localhost", which
// libcurl resolves to loopback itself. "127.evil.example" is a host name like any other.
bool IsLoopback(const std::string& host)
{
    std::string h = host;
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    // libcurl hands back an IPv6 host in its brackets, which inet_pton does not accept.
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace

std::string CheckUrl(const std::string& url)
{
    if (url.empty()) return "no address";
    // Asked before parsing, because Parse also fails without the library and the message would
    // then blame the URL.
    if (!Curl()) return "no HTTP library (libcurl)";
    UrlParts p = Parse(url);
    if (!p.ok) return "not a URL: " + url;
    if (p.scheme == "https") return {};
    if (p.scheme == "http") {
        if (IsLoopback(p.host)) return {};
        return "plain http is only allowed to this machine, not to " + p.host + " (use https)";
    }
    return "unsupported scheme " + p.scheme;
}

// Setting a URL on a handle that already holds one makes libcurl resolve it against the first. A
// base path of /x/y with the reference z gives /x/z, and an absolute reference replaces the base
// entirely.
std::string ResolveUrl(const std::string& base, const std::string& ref)
{
    std::string out;
    const CurlApi* curl = Curl();
    CURLU* u = curl ? curl->url() : nullptr;
    if (!u) return out;
    if (curl->url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl->url_set(u, CURLUPART_URL, ref.c_str(), 0) == CURLUE_OK) {
        char* s = nullptr;
        if (curl->url_get(u, CURLUPART_URL, &s, 0) == CURLUE_OK) out = s;
        curl->free(s);
    }
    curl->url_cleanup(u);
    return out;
}

HttpResponse HttpGet(const HttpRequest& request, const std::atomic<bool>* cancel)
{
    HttpResponse out;
    const CurlApi* api = Curl();
    if (!api) {
        out.error = "no HTTP library (libcurl)";
        return out;
    }
    std::string url = request.url;
    auto start = std::chrono::steady_clock::now();
    // Time left of the one limit shared by all hops. With 5 seconds allowed and 2 spent on the
    // first hop, the next gets 3000 ms.
    auto remainingMs = [&] {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        return long(request.timeoutSeconds * 1000.0) - long(spent);
    };
    // Each pass is one request on a fresh handle. The address check sits inside the loop so that a
    // redirect target meets the same rules as the first URL.
    for (int hop = 0;; ++hop) {
        if (std::string why = CheckUrl(url); !why.empty()) {
            out.error = why;
            return out;
        }
        long budget = remainingMs();
        if (budget <= 0) {
            out.error = "timed out";
            return out;
        }
        CURL* curl = api->easy_init();
        if (!curl) {
            out.error = "cannot start a transfer";
            return out;
        }
        std::string body;
        Transfer t{&body, request.maxBytes, false, cancel};
        api->easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its timeouts, which matters because requests run on
        // worker threads.
        api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // each hop is checked here
        api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.caFile.empty()) api->easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
        api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, budget);
        api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(budget, long(request.connectTimeoutSeconds * 1000.0)));
        // Lets libcurl refuse early when the server announces its size; OnData enforces the limit
        // when no size is announced.
        api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
        api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
        api->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        // Without this, libcurl never calls OnProgress and cancelling would have no effect.
        api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        api->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        api->easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        api->easy_setopt(curl, CURLOPT_USERAGENT, "Grimhold");
        CURLcode rc = api->easy_perform(curl);
        long status = 0;
        api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        // The string belongs to the handle, so it is copied into next before easy_cleanup. libcurl
        // has already made it absolute.
        api->easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        std::string next = location ? location : "";
        api->easy_cleanup(curl);
        out.status = status;
        out.finalUrl = url;
        if (rc != CURLE_OK) {
            if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
                out.error = "answer larger than " + std::to_string(request.maxBytes) + " bytes";
            else if (rc == CURLE_OPERATION_TIMEDOUT)
                out.error = "timed out after " + std::to_string(long(request.timeoutSeconds * 1000.0)) + " ms";
            else if (rc == CURLE_ABORTED_BY_CALLBACK)
                out.error = "cancelled";
            else
                out.error = api->easy_strerror(rc);
            return out;
        }
        // A 3xx answer without a redirect target falls through and is reported as an HTTP error.
        if (status >= 300 && status < 400 && !next.empty()) {
            // With maxRedirects at 3, hops 0 to 3 may run, so four requests are made at most and
            // the fourth redirect is the error.
            if (hop >= request.maxRedirects) {
                out.error = "more than " + std::to_string(request.maxRedirects) + " redirects";
                return out;
            }
            url = next;
            continue;
        }
        if (status < 200 || status >= 300) {
            out.error = "HTTP " + std::to_string(status);
            return out;
        }
        out.ok = true;
        // The body is handed over only on success; a failed request leaves it empty.
        out.body = std::move(body);
        return out;
    }
}

} // namespace gh::net

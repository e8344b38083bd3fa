// HTTP GET over libcurl for the game's online services (remote values, ad
// creatives). Every request is bounded: a total time limit, a connect limit,
// an answer size cap, a few redirects, each hop checked again. Certificates
// are always verified; plain http is allowed only to this machine (loopback),
// for development servers and tests. Blocking: call it on a worker thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace gh::net {

struct HttpRequest {
    std::string url;
    double timeoutSeconds = 5;        // whole transfer, every hop together
    double connectTimeoutSeconds = 3;
    size_t maxBytes = 64 * 1024;      // larger answers fail (and stop downloading at once)
    int maxRedirects = 3;
    std::string caFile;               // empty: the system's certificate store
};

struct HttpResponse {
    bool ok = false;     // a 2xx answer, complete and within the limits
    long status = 0;     // the last hop's HTTP status, 0 when none arrived
    std::string body;
    std::string error;   // why it failed, for the log
    std::string finalUrl;
};

// Why a URL may not be fetched, or empty when it may: https anywhere, http only to loopback.
std::string CheckUrl(const std::string& url);

// A link relative to `base` made absolute; empty when either is not a URL.
std::string ResolveUrl(const std::string& base, const std::string& ref);

// Fetches the URL. `cancel`, when given and set, ends the transfer early with an error.
HttpResponse HttpGet(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

} // namespace gh::net

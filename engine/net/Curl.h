// libcurl, opened the first time the game asks for it. A game that fetches nothing (the
// shipped project has no remote-configuration address; ads in test mode; every headless
// run) never maps libcurl or the TLS, Kerberos and LDAP libraries that come with it: some
// 6 MB of a process's memory and the time to load and relocate them at launch.
#pragma once

#include <curl/curl.h>

namespace gh::net {

// The functions of libcurl the game uses; their names without the curl_ prefix.
struct CurlApi {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
};

// libcurl, opened and initialised on the first call (from any thread); null, with one
// error in the log, when it cannot be opened. Valid for the rest of the process.
const CurlApi* Curl();

} // namespace gh::net

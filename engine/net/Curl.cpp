// Opening libcurl at run time (dlopen) with the symbols the game uses.
#include "Curl.h"

#include <dlfcn.h>

#include <string>

#include "engine/core/Log.h"

namespace gh::net {

namespace {

// libcurl4's soname on Debian (the OpenSSL, GnuTLS and NSS builds share it).
constexpr const char* kLibrary = "libcurl.so.4";

template <class F>
bool Bind(void* lib, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

const CurlApi* Open()
{
    void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        Log::Error(std::string("Cannot open ") + kLibrary + " for the online services: " + (why ? why : "not found"));
        return nullptr;
    }
    static CurlApi api;
    bool ok = Bind(lib, "curl_easy_init", api.easy_init) && Bind(lib, "curl_easy_setopt", api.easy_setopt) &&
              Bind(lib, "curl_easy_perform", api.easy_perform) && Bind(lib, "curl_easy_getinfo", api.easy_getinfo) &&
              Bind(lib, "curl_easy_cleanup", api.easy_cleanup) && Bind(lib, "curl_easy_strerror", api.easy_strerror) &&
              Bind(lib, "curl_easy_escape", api.easy_escape) && Bind(lib, "curl_free", api.free) &&
              Bind(lib, "curl_url", api.url) && Bind(lib, "curl_url_set", api.url_set) && Bind(lib, "curl_url_get", api.url_get) &&
              Bind(lib, "curl_url_cleanup", api.url_cleanup);
    decltype(&curl_global_init) globalInit = nullptr;
    if (!ok || !Bind(lib, "curl_global_init", globalInit)) {
        Log::Error(std::string(kLibrary) + " lacks functions the online services need (libcurl 7.62 or newer is)");
        return nullptr;
    }
    globalInit(CURL_GLOBAL_DEFAULT);
    // Stays open: its functions are called until the process ends.
    return &api;
}

} // namespace

const CurlApi* Curl()
{
    static const CurlApi* api = Open();
    return api;
}

} // namespace gh::net

// Mesa's software driver keeps a few small allocations for the life of the
// process (shader caches of llvmpipe) and SDL unloads it at exit, which would
// leave LeakSanitizer with unnamed frames. Pinning the driver keeps its frames
// named, and the suppressions below name only the driver and its compiler.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libgallium\n";
}

namespace {
[[maybe_unused]] const bool g_driverPinned = [] {
    const char* paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"};
    for (const char* p : paths)
        if (dlopen(p, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) return true;
    return false;
}();
} // namespace

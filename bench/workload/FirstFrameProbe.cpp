// The launch benchmark's probe: preloaded into the game (LD_PRELOAD), it stands in
// front of SDL's buffer swap and, once the first frame has been swapped and the GL
// driver has finished its pixels, creates the file named by GRIMHOLD_FIRST_FRAME_FILE.
// The game is not changed or slowed: any build of it can be timed to its first frame
// the same way, without the cost of writing a picture of that frame.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

struct SDL_Window;

namespace {

using SwapFn = void (*)(SDL_Window*);
using GetProcFn = void* (*)(const char*);
using FinishFn = void (*)();

std::atomic<bool> g_marked{false};

void MarkFirstFrame()
{
    const char* path = std::getenv("GRIMHOLD_FIRST_FRAME_FILE");
    if (!path || !*path) return;
    // The frame is on screen once the software rasteriser has drawn it, which a swap to
    // an offscreen surface does not wait for.
    if (auto getProc = reinterpret_cast<GetProcFn>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress")))
        if (auto finish = reinterpret_cast<FinishFn>(getProc("glFinish"))) finish();
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window)
{
    static const SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    if (!g_marked.exchange(true)) MarkFirstFrame();
}

// Whether this build can start threads of its own. A desktop build always can; a page
// in the browser only when it was built with threads and the page is cross-origin
// isolated, which the game's page is not: there the work of a thread runs on the main
// thread, at a fixed point of the frame (a worker in lockstep, a load job at once).
#pragma once

namespace gh {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

} // namespace gh

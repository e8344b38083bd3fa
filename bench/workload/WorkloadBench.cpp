// The house workload benchmark: the shared workload's world run for a number of
// frames, headless or in a window, with the frame times (median, mean, p95), the
// per-call costs (ray, capsule move, path query, bake) and the peak memory; or one
// launch of the game, timed to its first windowed frame and to its exit.
//
// Each figure is printed as "figure NAME VALUE UNIT", one a line, for scripts/bench.sh
// to compare against a base build; "outcome ..." lines say what the run did.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "HouseWorkload.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace {

using Clock = std::chrono::steady_clock;
using grimhold::bench::CallTimes;

const char* kUsage =
    "Usage: bench_workload [--workload FILE] [--frames N] [--windowed]\n"
    "       bench_workload --launch NAME [--first-frame-file FILE] PROGRAM [ARGS...]\n"
    "  --workload FILE  the workload description (default: $GRIMHOLD_WORKLOAD, else\n"
    "                   shared/bench/house-workload.json beside the source tree or above it)\n"
    "  --frames N       frames to run (default 3600, at 60 Hz)\n"
    "  --windowed       render every frame into a 1280x720 window (offscreen driver or Xvfb)\n"
    "  --launch NAME .. run PROGRAM once; report its wall time from start to exit and its\n"
    "                   peak memory as NAME_to_exit and NAME_peak_memory; with --first-frame-file,\n"
    "                   also the time until its first frame is swapped and drawn as\n"
    "                   NAME_to_first_frame (a probe preloaded into PROGRAM creates FILE then)\n";

// The workload is missing: the run is skipped (CTest reads this exit code as a skip).
constexpr int kSkipped = 77;

double Percentile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

double Mean(const std::vector<double>& v) { return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

void Figure(const std::string& prefix, const char* name, double value, const char* unit)
{
    std::printf("figure %s%s %.3f %s\n", prefix.c_str(), name, value, unit);
}

double PeakMiB(const rusage& r) { return double(r.ru_maxrss) / 1024.0; }   // ru_maxrss is in KiB on Linux

// The first-frame probe built beside this program (FirstFrameProbe.cpp).
std::string ProbeLibrary()
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path probe = self.parent_path() / "libgrimhold_first_frame_probe.so";
    return std::filesystem::is_regular_file(probe, ec) ? probe.string() : std::string();
}

// Runs the program once. With `marker`, also the time until that file appears: the probe
// preloaded into the program creates it once the first frame is swapped and its pixels
// are drawn, so that is the time from launch to the first frame on screen, measured the
// same way for any build and without writing a picture of it.
int Launch(const std::string& name, const std::string& marker, char** argv)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string probe;
    if (!marker.empty()) {
        fs::remove(marker, ec);
        probe = ProbeLibrary();
        if (probe.empty()) {
            std::fprintf(stderr, "bench_workload: the first-frame probe libgrimhold_first_frame_probe.so is not beside bench_workload\n");
            return 1;
        }
    }
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_workload: fork");
        return 1;
    }
    if (pid == 0) {
        if (!probe.empty()) {
            setenv("LD_PRELOAD", probe.c_str(), 1);
            setenv("GRIMHOLD_FIRST_FRAME_FILE", marker.c_str(), 1);
        }
        execvp(argv[0], argv);
        std::perror("bench_workload: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    double firstFrameMs = -1;
    for (;;) {
        pid_t done = wait4(pid, &status, marker.empty() ? 0 : WNOHANG, &usage);
        if (done < 0) {
            std::perror("bench_workload: wait");
            return 1;
        }
        if (done == pid) break;
        if (firstFrameMs < 0 && fs::exists(marker, ec)) firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (firstFrameMs < 0) usleep(200);
        else usleep(2000);
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_workload: %s failed (status %d)\n", argv[0], status);
        return 1;
    }
    if (!marker.empty()) {
        if (firstFrameMs < 0) {
            std::fprintf(stderr, "bench_workload: %s never wrote %s\n", argv[0], marker.c_str());
            return 1;
        }
        Figure(name, "_to_first_frame", firstFrameMs, "ms");
        fs::remove(marker, ec);
    }
    Figure(name, "_to_exit", ms, "ms");
    // Processor time of the whole run (every thread): steadier than wall time on a busy machine.
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    Figure(name, "_cpu", (secs(usage.ru_utime) + secs(usage.ru_stime)) * 1e3, "ms");
    Figure(name, "_peak_memory", PeakMiB(usage), "MiB");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string workload;
    int frames = 3600;
    bool windowed = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--launch") {
            std::string marker;
            int at = i + 2;
            if (at + 1 < argc && std::strcmp(argv[at], "--first-frame-file") == 0) {
                marker = argv[at + 1];
                at += 2;
            }
            if (at >= argc) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            return Launch(argv[i + 1], marker, argv + at);
        } else if (a == "--workload" && i + 1 < argc) {
            workload = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--windowed") {
            windowed = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.rfind("--benchmark_", 0) == 0) {
            frames = 60;   // the benchmarks' smoke run: a short pass
        } else {
            std::fprintf(stderr, "bench_workload: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    std::string path = grimhold::bench::FindWorkload(workload);
    if (path.empty()) {
        std::fprintf(stderr,
                     "bench_workload: the workload file is missing (looked for %s); pass --workload FILE or set "
                     "GRIMHOLD_WORKLOAD. Skipped.\n",
                     workload.empty() ? "shared/bench/house-workload.json beside the source tree and above it" : workload.c_str());
        return kSkipped;
    }

    // Warnings and errors reach the terminal; the info lines of loading do not.
    gh::Log::SetStderr(false);
    int sink = gh::Log::AddSink([](const gh::LogRecord& r) {
        if (r.level != gh::LogLevel::Info) std::fprintf(stderr, "%s\n", r.message.c_str());
    });

    int rc = 0;
    {
        gh::Engine engine;
        if (windowed) {
            gh::PlatformOptions p;
            p.width = 1280;
            p.height = 720;
            p.hidden = true;
            p.title = "Grimhold workload";
            gh::Status opened = gh::InstallPlatform(engine, p);
            if (!opened) {
                std::fprintf(stderr, "bench_workload: no window (%s); set SDL_VIDEODRIVER=offscreen or run under Xvfb\n",
                             opened.error().c_str());
                return 1;
            }
        } else {
            gh::Platform::SetHeadlessScreenSize(1280, 720);
        }
        grimhold::RuntimeOptions options;
        options.headless = !windowed;
        gh::Status s = grimhold::SetUpRuntime(engine, options);
        CallTimes times;
        if (s) s = grimhold::bench::BuildHouseWorkload(engine, path, times);
        if (!s) {
            std::fprintf(stderr, "bench_workload: %s\n", s.error().c_str());
            rc = 1;
        } else {
            std::vector<double> frameUs;
            frameUs.reserve(size_t(frames));
            const float dt = 1.0f / 60.0f;
            for (int f = 0; f < frames; ++f) {
                auto a = Clock::now();
                engine.Step(dt);
                if (windowed) {
                    gh::Platform::SwapWindow();
                    glFinish(); // a frame counts until its pixels are drawn, with any build's swap
                }
                frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
            }
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::string prefix = windowed ? "windowed_" : "headless_";
            Figure(prefix, "frame_median", Percentile(frameUs, 0.5), "us");
            Figure(prefix, "frame_mean", Mean(frameUs), "us");
            Figure(prefix, "frame_p95", Percentile(frameUs, 0.95), "us");
            Figure(prefix, "ray", Percentile(times.ray, 0.5), "us");
            Figure(prefix, "capsule_move", Percentile(times.move, 0.5), "us");
            Figure(prefix, "path_query", Percentile(times.path, 0.5), "us");
            Figure(prefix, "bake", times.bakeMs, "ms");
            Figure(prefix, "peak_memory", PeakMiB(usage), "MiB");
            auto o = grimhold::bench::HouseOutcome(engine);
            std::printf("outcome %sframes %d physics_steps %zu waypoints %d ray_hits %d paths %d throws %d player %.3f %.3f %.3f "
                        "enemy %.3f %.3f %.3f\n",
                        prefix.c_str(), frames, times.ray.size(), o.waypointsReached, o.rayHits, o.paths, o.throws,
                        o.player.x, o.player.y, o.player.z, o.enemy.x, o.enemy.y, o.enemy.z);
        }
        engine.Shutdown();
    }
    if (windowed) gh::Platform::Shutdown();
    gh::Log::RemoveSink(sink);
    return rc;
}

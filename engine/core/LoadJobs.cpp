// Load jobs on their own threads, one per job: a scene starts a dozen or so.
#include "LoadJobs.h"

#include <future>
#include <vector>

#include "Log.h"
#include "Threads.h"

namespace gh {

namespace {
// A job should throw nothing; one that does is reported, never lost with its thread.
void Report(const char* what) { Log::Error(std::string("A load job failed: ") + what + "; what it was filling stays empty"); }

void RunReporting(const std::function<void()>& job)
{
    try {
        job();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("an unknown exception");
    }
}

struct State {
    int depth = 0;
    std::vector<std::future<void>> running;
    std::vector<std::function<void()>> after;
};
State& S()
{
    static State s;
    return s;
}
} // namespace

bool LoadJobs::batchOpen() { return S().depth > 0; }

void LoadJobs::Start(std::function<void()> job)
{
    if (!job) return;
    if (S().depth == 0 || !kThreadsAvailable) {
        RunReporting(job);
        return;
    }
    try {
        S().running.push_back(std::async(std::launch::async, job)); // a copy: job stays for the fallback
    } catch (const std::system_error&) {
        // No thread to be had: the job runs here instead.
        RunReporting(job);
    }
}

void LoadJobs::AtBatchEnd(std::function<void()> then)
{
    if (!then) return;
    if (S().depth == 0) then();
    else S().after.push_back(std::move(then));
}

LoadJobs::Batch::Batch() { ++S().depth; }

LoadJobs::Batch::~Batch()
{
    if (--S().depth > 0) return;
    std::vector<std::future<void>> running;
    running.swap(S().running);
    for (std::future<void>& f : running) {
        try {
            f.get();
        } catch (const std::exception& e) {
            Report(e.what());
        } catch (...) {
            Report("an unknown exception");
        }
    }
    std::vector<std::function<void()>> after;
    after.swap(S().after);
    for (auto& then : after) then();
}

} // namespace gh

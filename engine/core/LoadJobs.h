// Work a load hands to worker threads (decoding pictures) while the main thread goes on
// building. Jobs started while a LoadJobs::Batch is open run on workers; the outermost
// batch's end waits for every one of them, so what they fill is complete once the load
// that opened it returns. With no batch open a job runs at once, on the caller's thread.
#pragma once

#include <functional>

namespace gh {

class LoadJobs {
public:
    // Main thread only. A job must not touch the scene or the engine: it fills data that
    // nobody reads until the batch has ended, and throws nothing.
    static void Start(std::function<void()> job);
    static bool batchOpen();
    // Runs `then` on the main thread once the open batch's jobs are done (at once with no batch
    // open): where a load looks at what its jobs found, e.g. logs a picture that did not decode.
    static void AtBatchEnd(std::function<void()> then);

    // Every Batch's end waits for the jobs started since the outermost one opened.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

} // namespace gh

/*
 * Exercises load jobs with and without an open batch. With none open, a job or an end-of-batch
 * callback has run by the time the call returns. With one open, jobs can go to worker threads and
 * callbacks wait. Batches nest by scope, and it is the close of the outermost one that waits for
 * the jobs and then runs the callbacks. A job that throws is logged, and the others still finish.
 */
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/LoadJobs.h"
#include "engine/core/Log.h"

TEST(LoadJobs, WithoutABatchAJobRunsAtOnceOnTheCallersThread)
{
    std::thread::id ran;
    gh::LoadJobs::Start([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
    bool after = false;
    gh::LoadJobs::AtBatchEnd([&] { after = true; });
    EXPECT_TRUE(after);
}

TEST(LoadJobs, TheOutermostBatchWaitsForEveryJobThenRunsWhatWaitsForThem)
{
    std::atomic<int> done{0};
    std::atomic<bool> onWorker{false};
    // No job count can be -1, so it marks a callback that has not run, which 0 could not.
    int seenAtEnd = -1;
    {
        gh::LoadJobs::Batch outer;
        {
            gh::LoadJobs::Batch inner;
            const std::thread::id main = std::this_thread::get_id();
            // The thread id is copied because it dies with the inner block, while jobs may run
            // until the outer batch closes.
            for (int i = 0; i < 8; ++i)
                gh::LoadJobs::Start([&, main] {
                    if (std::this_thread::get_id() != main) onWorker = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    ++done;
                });
            gh::LoadJobs::AtBatchEnd([&] { seenAtEnd = done.load(); });
        }
        EXPECT_EQ(seenAtEnd, -1); // the inner batch's end is not the load's end
        EXPECT_TRUE(gh::LoadJobs::batchOpen());
    }
    EXPECT_FALSE(gh::LoadJobs::batchOpen());
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(seenAtEnd, 8);
    EXPECT_TRUE(onWorker.load());
}

TEST(LoadJobs, AJobThatThrowsIsReportedAndTheOthersFinish)
{
    gh::LogCapture log;
    std::atomic<int> done{0};
    {
        gh::LoadJobs::Batch batch;
        gh::LoadJobs::Start([] { throw std::runtime_error("picture worker ran out of memory"); });
        for (int i = 0; i < 3; ++i) gh::LoadJobs::Start([&] { ++done; });
    }
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(log.contains("A load job failed: picture worker ran out of memory"));
    // With no batch open the job runs at once, and is reported the same way.
    gh::LoadJobs::Start([] { throw std::runtime_error("at once"); });
    EXPECT_TRUE(log.contains("A load job failed: at once"));
}

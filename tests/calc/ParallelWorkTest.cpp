// ParallelPieces over the shared worker pool: every item once, from any caller, nested or not,
// and a failing piece reported to the caller without leaving the pool taken.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "calc/ParallelWork.h"

namespace {

// Runs ParallelPieces and checks that each item of [0, count) was handed out exactly once, to a
// valid worker, in pieces no larger than the grain.
void ExpectEachItemOnce(size_t count, size_t grain)
{
    std::vector<std::atomic<int>> visits(count);
    std::atomic<bool> badPiece{false};
    ParallelPieces(count, grain, [&](size_t begin, size_t end, unsigned worker) {
        if (worker >= WorkerCount() || end <= begin || end - begin > std::max<size_t>(grain, 1) || end > count)
            badPiece = true;
        for (size_t i = begin; i < end; ++i)
            ++visits[i];
    });
    EXPECT_FALSE(badPiece) << count << "/" << grain;
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(visits[i].load(), 1) << "item " << i << " of " << count << "/" << grain;
}

}  // namespace

TEST(ParallelWork, EveryItemOnceOverRepeatedCalls)
{
    const size_t cases[][2] = {{0, 4}, {1, 4}, {3, 8}, {100, 1}, {100, 7}, {1000, 32}, {5, 0}};
    for (int round = 0; round < 50; ++round)  // the same pool threads serve call after call
        for (const auto& c : cases)
            ExpectEachItemOnce(c[0], c[1]);
}

TEST(ParallelWork, NestedAndConcurrentCallsComplete)
{
    std::atomic<size_t> inner{0};
    ParallelPieces(16, 1, [&](size_t, size_t, unsigned) {
        ParallelPieces(10, 2, [&](size_t begin, size_t end, unsigned) { inner += end - begin; });
    });
    EXPECT_EQ(inner.load(), 160u);

    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([] {
            for (int round = 0; round < 20; ++round)
                ExpectEachItemOnce(200, 3);
        });
    for (auto& caller : callers)
        caller.join();
}

TEST(ParallelWork, AFailingPieceReachesTheCallerAndThePoolStaysUsable)
{
    EXPECT_THROW(ParallelPieces(1000, 1,
                                [](size_t begin, size_t, unsigned) {
                                    if (begin == 500)
                                        throw std::runtime_error("piece failed");
                                }),
                 std::runtime_error);
    // A stop requested between the caller's pieces ends the call the same way. The other
    // threads hold their first piece until the caller has taken one, or on a busy machine they
    // could finish every piece before the caller gets any and the hook would never run.
    std::atomic<bool> callerWorked{false};
    EXPECT_THROW(ParallelPieces(
                     1000, 1,
                     [&callerWorked](size_t, size_t, unsigned worker) {
                         if (worker == 0)
                             callerWorked = true;
                         else
                             while (!callerWorked)
                                 std::this_thread::yield();
                     },
                     [](size_t) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    ExpectEachItemOnce(1000, 10);
}

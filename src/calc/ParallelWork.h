#pragma once
// Splits independent work over the machine's cores. The calling (GUI) thread takes part and,
// between its pieces, runs a hook that may keep the window responsive and report progress; the
// other threads never touch anything but the work itself.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Number of threads used for the pairwise work (at least 1).
inline unsigned WorkerCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 16u);
}

// Calls work(begin, end, worker) for consecutive pieces of [0, count) of about `grain` items,
// spread over WorkerCount() threads (worker in 0..WorkerCount()-1). After each piece done by
// the calling thread, `between(done)` is called with the number of items finished so far.
inline void ParallelPieces(size_t count, size_t grain,
                           const std::function<void(size_t, size_t, unsigned)>& work,
                           const std::function<void(size_t)>& between = {})
{
    if (count == 0)
        return;
    grain = std::max<size_t>(grain, 1);
    const size_t pieces = (count + grain - 1) / grain;
    const unsigned threads = static_cast<unsigned>(std::min<size_t>(WorkerCount(), pieces));
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto runPieces = [&](unsigned worker, bool caller) {
        for (;;) {
            const size_t piece = next.fetch_add(1);
            if (piece >= pieces)
                return;
            const size_t begin = piece * grain;
            const size_t end = std::min(count, begin + grain);
            work(begin, end, worker);
            const size_t done = finished.fetch_add(end - begin) + (end - begin);
            if (caller && between)
                between(done);
        }
    };
    auto run = [&](unsigned worker, bool caller) {
        try {
            runPieces(worker, caller);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next.store(pieces);  // the others stop after their current piece
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(run, t, false);
    run(0, true);
    for (auto& h : helpers)
        h.join();
    if (failure)
        std::rethrow_exception(failure);
}

#pragma once
// Splits independent work over the machine's cores. The calling (GUI) thread takes part and,
// between its pieces, runs a hook that may keep the window responsive and report progress; the
// other threads never touch anything but the work itself.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Number of threads used for the pairwise work (at least 1): the machine's cores (at most 16)
// unless set. Asked of the system once: the answer comes from reading system files, which
// costs more than small pieces of work.
unsigned WorkerCount();
// Sets the number of threads (1..kMaxWorkers) for the calls that start afterwards; results
// never depend on it. Not while a call of ParallelPieces runs.
constexpr unsigned kMaxWorkers = 256;
void SetWorkerCount(unsigned count);

// Threads kept waiting for work between the calls of ParallelPieces: starting threads for every
// call cost more than the work itself on small data sets, whose rounds are many and short.
class WorkerPool {
public:
    // The pool of the process, with up to WorkerCount() - 1 threads (started on first use).
    static WorkerPool& Shared();
    ~WorkerPool();

    // Runs `job(worker)` on up to `helpers` pool threads (worker 1..helpers) while the calling
    // thread runs `own`; returns once `own` and every job that started have returned. A pool
    // thread that has not woken by the time `own` returns is not waited for and does not run the
    // job, so `job` must leave nothing undone that `own` would not do. Neither may throw.
    // False without running anything when another call is using the pool (the caller then
    // does the work alone).
    bool Run(unsigned helpers, const std::function<void(unsigned)>& job, const std::function<void()>& own);

private:
    WorkerPool() = default;
    void Serve(unsigned worker);

    std::atomic<bool> busy_{false};  // one call at a time; a nested or concurrent call works alone
    std::mutex lock_;
    std::condition_variable wake_, finished_;
    std::vector<std::thread> threads_;
    const std::function<void(unsigned)>* job_ = nullptr;
    unsigned helpers_ = 0;  // pool threads asked for by the current call
    unsigned running_ = 0;  // pool threads inside the current job
    bool open_ = false;     // pool threads may still join the current call
    uint64_t call_ = 0;     // counts the calls, so that a thread joins each at most once
    bool stopping_ = false;
};

// Calls work(begin, end, worker) for consecutive pieces of [0, count) of about `grain` items,
// spread over WorkerCount() threads (worker in 0..WorkerCount()-1). After each piece done by
// the calling thread, `between(done)` is called with the number of items finished so far.
// Which thread does which piece is not fixed: the results must not depend on it.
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
    const std::function<void()> own = [&] { run(0, true); };
    if (threads <= 1 || !WorkerPool::Shared().Run(threads - 1, [&](unsigned worker) { run(worker, false); }, own))
        own();
    if (failure)
        std::rethrow_exception(failure);
}

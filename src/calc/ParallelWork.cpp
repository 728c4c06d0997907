#include "calc/ParallelWork.h"

#include <system_error>

namespace {
std::atomic<unsigned>& configuredWorkers()
{
    static std::atomic<unsigned> count{std::clamp(std::thread::hardware_concurrency(), 1u, 16u)};
    return count;
}
}  // namespace

unsigned WorkerCount() { return configuredWorkers().load(std::memory_order_relaxed); }

void SetWorkerCount(unsigned count) { configuredWorkers().store(std::clamp(count, 1u, kMaxWorkers)); }

WorkerPool& WorkerPool::Shared()
{
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

bool WorkerPool::Run(unsigned helpers, const std::function<void(unsigned)>& job, const std::function<void()>& own)
{
    if (busy_.exchange(true))
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        helpers = std::min(helpers, WorkerCount() - 1);
        try {
            while (threads_.size() < helpers)
                threads_.emplace_back(&WorkerPool::Serve, this, static_cast<unsigned>(threads_.size() + 1));
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are do the work.
        }
        helpers = std::min<unsigned>(helpers, static_cast<unsigned>(threads_.size()));
        job_ = &job;
        helpers_ = helpers;
        running_ = 0;
        open_ = true;
        ++call_;
    }
    wake_.notify_all();
    own();
    std::unique_lock<std::mutex> guard(lock_);
    open_ = false;  // threads still asleep stay out of this call
    finished_.wait(guard, [&] { return running_ == 0; });
    job_ = nullptr;
    guard.unlock();
    busy_.store(false);
    return true;
}

void WorkerPool::Serve(unsigned worker)
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [&] { return stopping_ || call_ != seen; });
        if (stopping_)
            return;
        seen = call_;
        if (!open_ || worker > helpers_)
            continue;
        ++running_;
        const std::function<void(unsigned)>* job = job_;
        guard.unlock();
        (*job)(worker);
        guard.lock();
        if (--running_ == 0)
            finished_.notify_all();
    }
}

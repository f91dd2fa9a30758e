#include "core/base/pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One parallel job: helpers join it only while it is still open, so the caller
// waits for the helpers that are running, never for queued ones.
struct Job {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable done;
    std::size_t running = 0;  // helpers inside the job; guarded by mutex
    bool closed = false;      // set by the caller once no index is left; guarded by mutex

    void work() {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) (*task)(i);
    }
};

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;  // one entry per helper asked for
    std::vector<std::thread> threads;

    void serve() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !queue.empty(); });
                job = std::move(queue.front());
                queue.pop_front();
            }
            {
                std::lock_guard lock(job->mutex);
                if (job->closed) continue;  // the caller finished it alone
                ++job->running;
            }
            job->work();
            std::lock_guard lock(job->mutex);
            if (--job->running == 0) job->done.notify_all();
        }
    }
};

// Never destroyed: its threads wait for work until the process ends.
Pool& pool() {
    static Pool* instance = [] {
        auto* made = new Pool;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned t = 1; t < cores; ++t) {
            try {
                made->threads.emplace_back([made] { made->serve(); });
                made->threads.back().detach();
            } catch (...) {
                break;  // fewer threads: callers take over the rest
            }
        }
        return made;
    }();
    return *instance;
}

}  // namespace

std::size_t pool_thread_count() { return pool().threads.size(); }

void run_on_pool(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    helpers = std::min(helpers, count - 1);
    if (helpers > 0) helpers = std::min(helpers, pool_thread_count());
    if (helpers == 0) {
        for (std::size_t i = 0; i < count; ++i) task(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->task = &task;
    job->count = count;
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        for (std::size_t h = 0; h < helpers; ++h) p.queue.push_back(job);
    }
    if (helpers == 1) p.wake.notify_one();
    else p.wake.notify_all();
    job->work();
    std::unique_lock lock(job->mutex);
    job->closed = true;
    job->done.wait(lock, [&] { return job->running == 0; });
}

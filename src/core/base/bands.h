#pragma once
// Splits a range of rows (or column blocks) into contiguous bands, one per hardware
// thread, and runs them at once. The work of a band never depends on how the range
// was split, so results are identical for every thread count.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Upper bound on the threads a single operation uses; 0 means one per hardware
// thread. Benchmarks set it to 1 to measure the single-thread speed.
inline std::atomic<unsigned>& matte_thread_limit() {
    static std::atomic<unsigned> limit{0};
    return limit;
}

// The least work (in pixels or values) worth a thread of its own: starting one costs
// tens of microseconds, so small previews run on few threads. Tests lower it to split
// even small pictures into many bands.
inline std::atomic<std::size_t>& matte_min_band_work() {
    static std::atomic<std::size_t> work{std::size_t(1) << 18};
    return work;
}

// Calls fn(begin, end) on disjoint bands covering [0, count), on up to one thread per
// core; unit_work is the work of one unit of the range (a row's width, say). There are
// a few bands per thread, taken in turn by whichever thread is free, so one thread
// that the system holds back does not hold up the rest.
template <class F>
void for_each_band(std::size_t count, std::size_t unit_work, F&& fn) {
    if (count == 0) return;
    const std::size_t min_band =
        std::max<std::size_t>(1, matte_min_band_work().load(std::memory_order_relaxed) / std::max<std::size_t>(1, unit_work));
    std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    if (unsigned limit = matte_thread_limit().load(std::memory_order_relaxed); limit != 0)
        threads = std::min<std::size_t>(threads, limit);
    const std::size_t bands = std::min(threads * 4, std::max<std::size_t>(1, count / min_band));
    threads = std::min(threads, bands);
    if (threads <= 1) {
        fn(std::size_t(0), count);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;)
            fn(count * b / bands, count * (b + 1) / bands);
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (...) {
            break;  // no more threads to be had: the others share the bands
        }
    }
    work();
    for (std::thread& worker : workers) worker.join();
}

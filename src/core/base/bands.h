#pragma once
// Splits a range of rows (or column blocks) into contiguous bands, a few per hardware
// thread, and runs them at once on the program's thread pool. The work of a band never depends on how the range
// was split, so results are identical for every thread count.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

#include "core/base/pool.h"

// Upper bound on the threads a single operation uses; 0 means one per hardware
// thread. Benchmarks set it to 1 to measure the single-thread speed.
inline std::atomic<unsigned>& matte_thread_limit() {
    static std::atomic<unsigned> limit{0};
    return limit;
}

// The least work (in pixels or values) worth a thread of its own: handing a band to
// a pool thread costs microseconds, so small previews run on few threads. Tests lower it to split
// even small pictures into many bands.
inline std::atomic<std::size_t>& matte_min_band_work() {
    static std::atomic<std::size_t> work{std::size_t(1) << 18};
    return work;
}

// Calls fn(begin, end) on disjoint bands covering [0, count), on up to one thread per
// core; unit_work is the work of one unit of the range (a row's width, say). There are
// a few bands per thread, taken in turn by whichever thread is free, so one thread
// that the system holds back does not hold up the rest. May be called from inside a
// band (see run_on_pool).
template <class F>
void for_each_band(std::size_t count, std::size_t unit_work, F&& fn) {
    if (count == 0) return;
    const std::size_t min_band = std::max<std::size_t>(
        1, matte_min_band_work().load(std::memory_order_relaxed) / std::max<std::size_t>(1, unit_work));
    std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    if (unsigned limit = matte_thread_limit().load(std::memory_order_relaxed); limit != 0)
        threads = std::min<std::size_t>(threads, limit);
    const std::size_t bands = std::min(threads * 4, std::max<std::size_t>(1, count / min_band));
    threads = std::min(threads, bands);
    if (threads <= 1) {
        fn(std::size_t(0), count);
        return;
    }
    // Band b covers [count * b / bands, count * (b + 1) / bands); the pool hands the
    // bands out in turn to the caller and up to threads - 1 pool threads.
    const std::function<void(std::size_t)> band = [&](std::size_t b) {
        fn(count * b / bands, count * (b + 1) / bands);
    };
    run_on_pool(bands, threads - 1, band);
}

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

// Calls fn(begin, end) on disjoint bands covering [0, count), each at least
// min_band long (except a shorter whole range), on up to one thread per core.
template <class F>
void for_each_band(std::size_t count, std::size_t min_band, F&& fn) {
    if (count == 0) return;
    std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    if (unsigned limit = matte_thread_limit().load(std::memory_order_relaxed); limit != 0)
        threads = std::min<std::size_t>(threads, limit);
    const std::size_t bands =
        std::min(threads, std::max<std::size_t>(1, count / std::max<std::size_t>(1, min_band)));
    if (bands <= 1) {
        fn(std::size_t(0), count);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(bands - 1);
    auto band_begin = [&](std::size_t b) { return count * b / bands; };
    for (std::size_t b = 1; b < bands; ++b) {
        try {
            workers.emplace_back([&fn, begin = band_begin(b), end = band_begin(b + 1)] { fn(begin, end); });
        } catch (...) {
            // No thread to be had: do the band here instead.
            fn(band_begin(b), band_begin(b + 1));
        }
    }
    fn(std::size_t(0), band_begin(1));
    for (std::thread& worker : workers) worker.join();
}

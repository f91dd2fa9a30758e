#pragma once
// Test helper: while alive, the composition and resampling code splits even small
// pictures into as many bands as there are threads (or runs on one thread), so that
// band edges are exercised by small fixtures.
#include <cstddef>

#include "core/base/bands.h"

struct ManyBands {
    std::size_t saved = matte_min_band_work().load();
    ManyBands() { matte_min_band_work() = 1; }
    ~ManyBands() { matte_min_band_work() = saved; }
};

struct OneThread {
    unsigned saved = matte_thread_limit().load();
    OneThread() { matte_thread_limit() = 1; }
    ~OneThread() { matte_thread_limit() = saved; }
};

#pragma once
// Working storage of the composition kept between calls, so that a capture does not
// fault in fresh pages for its shadow on every composition. Each composition leases
// a set of its own (two at once get two sets); a set goes back to the program's
// store when the lease ends and is kept while the store holds at most
// matte_scratch_keep_bytes, else it is freed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compose/blur.h"

struct MatteScratch {
    RunMask mask;
    RunMask spare;
    // The bytes of the capture upscaled for export.
    std::vector<std::uint8_t> upscaled;
    std::size_t canvas_pixels = 0;  // the picture it served last; leases look for the nearest
    std::size_t capacity_bytes() const { return mask.capacity_bytes() + spare.capacity_bytes() + upscaled.capacity(); }
};

// The most the store keeps between calls, all idle sets together: the shadow and
// the upscaled capture of one export of a capture just below 1600 pixels, upscaled 3
// times (about 72 MB), with room to spare.
inline constexpr std::size_t matte_scratch_keep_bytes = std::size_t(128) << 20;

class MatteScratchLease {
public:
    // Takes the idle set that last served the canvas size nearest to this one, or a
    // new set when there is none or the nearest served a canvas over four times larger.
    explicit MatteScratchLease(std::size_t canvas_pixels);
    ~MatteScratchLease();
    MatteScratchLease(const MatteScratchLease&) = delete;
    MatteScratchLease& operator=(const MatteScratchLease&) = delete;
    MatteScratch& operator*() { return *set_; }
    MatteScratch* operator->() { return set_.get(); }

private:
    std::unique_ptr<MatteScratch> set_;
};

// The bytes the idle sets hold now.
std::size_t matte_scratch_kept_bytes();
// Frees every idle set (sets in use are freed when their lease ends).
void release_matte_scratch();

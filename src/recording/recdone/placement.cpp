/*
 * Computes where the window opens and how small it may be dragged: a client size from the layout
 * plus the frame, each side capped at a known work area, the opening rectangle then centred in
 * that area.
 */
#include "recording/recdone/placement.h"

#include <algorithm>

#include "recording/recdone/layout.h"

namespace {

// A side cut to the work area's, when the work area is known.
std::int32_t within(std::int32_t side, std::int32_t work_side) {
    // A work side of 0 or less (an empty work area) leaves the side uncapped; e.g. side 1400 with
    // work side 1280 gives 1280.
    return work_side > 0 ? std::min(side, work_side) : side;
}

}  // namespace

Rect recdone_window_rect(float scale, FrameSize frame, const Rect& work) {
    const WindowSize design = outer_size(frame, {recdone_client_width(scale), recdone_client_height(scale)});
    return centred_in(work, {within(design.width, work.width()), within(design.height, work.height())});
}

WindowSize recdone_min_track_size(float scale, FrameSize frame, const Rect& work) {
    const WindowSize least = outer_size(frame, {recdone_min_width(scale), recdone_min_height(scale)});
    return {within(least.width, work.width()), within(least.height, work.height())};
}

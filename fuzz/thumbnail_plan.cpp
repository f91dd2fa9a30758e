// The thumbnail row of a probe over arbitrary frame and strip sizes and arbitrary
// locked buffers: a plan is either refused or 3 to 24 thumbnails at least 2 wide;
// a frame is copied only from a buffer that holds it, and scaled without reading
// outside it.
#include <vector>

#include "input.h"

#include "recording/trim/frame_rows.h"
#include "recording/trim/thumbnail_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const auto strip_width = input.take<std::uint32_t>();
    const auto strip_height = input.take<std::uint32_t>();
    const auto frame_width = input.take<std::uint32_t>();
    const auto frame_height = input.take<std::uint32_t>();
    const Result<ThumbnailPlan> plan = plan_thumbnails(strip_width, strip_height, frame_width, frame_height);
    if (plan) {
        FUZZ_CHECK(plan->width >= 2);
        FUZZ_CHECK(plan->count >= 3 && plan->count <= 24);
        const auto duration = input.take<std::int64_t>();
        std::int64_t previous = 0;
        for (std::uint32_t k = 0; k < plan->count; ++k) {
            const std::int64_t time = thumbnail_time(k, plan->count, duration);
            FUZZ_CHECK(k == 0 ? time == 0 : (duration >= 0 ? time >= previous : time <= previous));
            previous = time;
        }
    }

    // A small frame from a buffer of any length and stride.
    FrameLayout layout;
    layout.format = input.take_bool() ? FrameFormat::Nv12 : FrameFormat::Rgb32;
    layout.width = std::uint32_t(input.take_in(0, 40));
    layout.height = std::uint32_t(input.take_in(0, 40));
    layout.stride = std::int32_t(input.take_in(-200, 200));
    const auto out_width = std::uint32_t(input.take_in(0, 40));
    const auto out_height = std::uint32_t(input.take_in(0, 40));
    const std::string_view rest = input.rest();
    // An exact-size heap copy, so that any read past its end is caught.
    const std::vector<std::uint8_t> buffer(rest.begin(), rest.end());
    const Result<std::vector<std::uint8_t>> frame = copy_frame_rows(buffer, layout, out_width, out_height);
    if (!frame) return 0;
    FUZZ_CHECK(buffer.size() >= frame_bytes_needed(layout));
    FUZZ_CHECK(frame->size() == std::size_t{out_width} * out_height * 4);
    if (out_width > 0 && out_height > 0) {
        const Thumbnail t = scale_thumbnail(*frame, out_width, out_height, 7, 5);
        FUZZ_CHECK(t.pixels.size() == 7u * 5 * 4);
    }
    return 0;
}

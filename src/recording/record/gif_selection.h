#pragma once
// Which written frames of a recording become GIF frames. They are chosen by time,
// so that the GIF plays at the speed it was recorded and covers all of it:
// - a written frame becomes one once 50 ms have passed since the last GIF frame;
// - the newest written frame also becomes one when the screen comes to rest after
//   it (the first still repeat) and at the stop, so the last picture of a movement,
//   a click or a keystroke is never lost;
// - when the list reaches 240 frames, every second one is dropped (the first kept)
//   and the spacing doubles, which can repeat: a long recording keeps its whole
//   length at a lower frame rate, and memory stays bounded.
// Times are the frames' sample times, in 100-ns units.
#include <cstdint>
#include <span>
#include <vector>

#include "recording/record/geometry.h"
#include "recording/record/records.h"

inline constexpr std::size_t gif_frame_limit = 240;
inline constexpr std::int64_t gif_frame_spacing = 500'000;  // 50 ms

class GifFrameSelection {
public:
    // Frames of width x height (blue, green, red, alpha) become GIF frames of size.
    GifFrameSelection(std::uint32_t width, std::uint32_t height, GifSize size)
        : width_(width), height_(height), size_(size) {}

    // A frame written at time; it becomes a GIF frame when the spacing has passed.
    void written(std::span<const std::uint8_t> bgra, std::int64_t time);
    // The newest written frame (bgra, as written) becomes a GIF frame unless it is
    // one already.
    void hold_newest(std::span<const std::uint8_t> bgra);
    // The frames, with the stop where the last one ends.
    GifFrameList finish(std::int64_t stop) &&;

    // The current spacing: 50 ms, doubled at each halving.
    std::int64_t spacing() const { return spacing_; }

private:
    void add(std::span<const std::uint8_t> bgra, std::int64_t time);

    std::uint32_t width_;
    std::uint32_t height_;
    GifSize size_;
    std::int64_t spacing_ = gif_frame_spacing;
    std::vector<GifFrame> frames_;
    // The newest written frame's time, and whether it is in the list.
    std::int64_t newest_time_ = 0;
    bool newest_held_ = true;
};

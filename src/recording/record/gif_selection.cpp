#include "recording/record/gif_selection.h"

#include "recording/record/frame_copy.h"

void GifFrameSelection::written(std::span<const std::uint8_t> bgra, std::int64_t time) {
    newest_time_ = time;
    newest_held_ = false;
    if (frames_.empty() || time - frames_.back().time >= spacing_) add(bgra, time);
}

void GifFrameSelection::hold_newest(std::span<const std::uint8_t> bgra) {
    if (!newest_held_) add(bgra, newest_time_);
}

GifFrameList GifFrameSelection::finish(std::int64_t stop) && { return GifFrameList{std::move(frames_), stop}; }

void GifFrameSelection::add(std::span<const std::uint8_t> bgra, std::int64_t time) {
    GifFrame frame = gif_frame_from(bgra, width_, height_, size_);
    frame.time = time;
    frames_.push_back(std::move(frame));
    newest_held_ = true;
    if (frames_.size() < gif_frame_limit) return;
    // Every second frame goes, the first stays: the earlier frames take over the
    // time of the dropped ones, so the GIF still covers the whole recording.
    std::size_t kept = 1;
    for (std::size_t i = 2; i < frames_.size(); i += 2) frames_[kept++] = std::move(frames_[i]);
    frames_.resize(kept);
    spacing_ *= 2;
    // The newest frame was the last and has gone: if the screen comes to rest now,
    // it comes back, so the GIF still ends on the picture the movement ended on.
    newest_held_ = frames_.back().time == newest_time_;
}

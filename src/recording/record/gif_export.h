#pragma once
// The animated GIF of a recording, looping for ever, each frame with its own
// palette. It plays at the speed it was recorded: each frame shows from its own
// time until the next frame's, the last until the stop.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "recording/record/records.h"

// Receives the file's bytes in order; a failure ends the export with that error.
using GifSink = std::function<Status(std::span<const std::uint8_t>)>;

// How the frames are encoded. Both give the same bytes in the same writes.
enum class GifSchedule : std::uint8_t {
    Parallel,    // frames quantised and compressed on all cores, written in list order
    Sequential,  // each frame encoded and written before the next
};

// Writes the frames as a GIF89a. A frame whose pixels are fewer than
// width * height * 4 bytes is skipped (the frame before it shows on through its
// time); the first frame that is not sets the logical screen, and the header and
// loop extension go out just before it. A frame wider or taller than 65,535 ends
// the export with an error. Once the header is out, the trailer follows the last
// frame, and also any failure; when no frame was written the sink receives nothing.
//
// The delays are worked out first, in hundredths of a second from the frames'
// times and stop (100-ns units): the running total is rounded, not each delay, so
// that they add up to the recording's length; a delay below 2 is raised to 2, as
// browsers show shorter ones as 10, and the excess comes off the next one. A
// frame that shows longer than the format's 65,535 is written again for the rest.
Status write_gif(std::span<const GifFrame> frames, std::int64_t stop, const GifSink& sink,
                 GifSchedule schedule = GifSchedule::Parallel);

// The bytes of one frame as it sits in the file: its graphic control extension
// (the delay in hundredths of a second, restore to background), image descriptor
// at (0, 0), local palette and compressed indices. Width and height at most
// 65,535; pixels hold the full frame.
std::vector<std::uint8_t> encode_gif_frame(const GifFrame& frame, std::uint16_t delay);

// --- Windows ---

// Writes the GIF to path, created or emptied. A file that cannot be created is the
// file system's error as it is; otherwise write_gif's result. A failed export
// leaves what was written in place.
Status export_gif(const GifFrameList& gif, const std::u16string& path);

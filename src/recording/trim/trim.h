#pragma once
// Reading recordings back: a recording's duration and a row of small thumbnails for
// a strip on screen, and the copy of a time range into a new MP4 file. Both run
// synchronously on the calling thread.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/error.h"

// A small picture: 4 bytes per pixel in the order blue, green, red, alpha (alpha
// always 255), rows top-down, no gap between rows; the byte order of a 32-bit
// top-down DIB.
struct Thumbnail {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct RecordingProbe {
    // Left to right in time order.
    std::vector<Thumbnail> thumbnails;
    // 100-nanosecond units.
    std::int64_t duration = 0;
};

// The recording's duration and 3 to 24 thumbnails, each strip_height high and as
// wide as the recording's aspect gives (at least 2), enough to fill strip_width.
// A failed seek or the end of the stream shortens the row.
Result<RecordingProbe> probe_recording(const std::u16string& path, std::uint32_t strip_width,
                                       std::uint32_t strip_height);

// Copies the samples of source with start <= time < end (100 ns units) into a new
// MP4 file at destination, re-encoded, with the times shifted so that the copy
// starts at 0. An empty range is refused before anything is written; the copy is
// written under a temporary name beside destination and replaces it only once
// complete, so a failed trim leaves destination as it was.
Status trim_recording(const std::u16string& source, const std::u16string& destination, std::int64_t start,
                      std::int64_t end);

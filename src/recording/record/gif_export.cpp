// The frames are independent once each carries its own palette, so they are encoded
// apart, a batch at a time, and written in list order: the file is the same as one
// made frame by frame, and a failed write stops the export before later batches are
// encoded.
#include "recording/record/gif_export.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "core/base/bands.h"
#include "recording/record/gif_palette.h"
#include "recording/record/lzw.h"

namespace {

// The quantiser's speed, also NeuQuant's sampling factor.
constexpr std::uint32_t gif_speed = 12;
// Delays are hundredths of a second; browsers show one below 2 as 10.
constexpr std::uint32_t min_delay = 2;
constexpr std::uint32_t max_delay = 65535;
constexpr std::int64_t ticks_per_delay = 100'000;  // 100-ns units in 1/100 s
constexpr std::uint8_t dispose_to_background = 2;
constexpr std::uint32_t max_side = 65535;
// Frames encoded between writes. A recording keeps at most 240 GIF frames, so its
// whole list is one batch: a barrier between batches idles every core while the
// slowest frame of the batch finishes. The encoded bytes waiting for the write stay
// small (a few megabytes at 480 pixels wide).
constexpr std::size_t batch_frames = 256;

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// The frame's bytes are there and whole; sizes too large for memory count as short.
bool has_all_pixels(const GifFrame& frame) {
    const std::size_t w = frame.width, h = frame.height;
    if (h != 0 && w > (SIZE_MAX / 4) / h) return false;
    return frame.pixels.size() >= w * h * 4;
}

std::vector<std::uint8_t> header(std::uint32_t width, std::uint32_t height) {
    const std::uint8_t bytes[] = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(width), std::uint8_t(width >> 8),
                                  std::uint8_t(height), std::uint8_t(height >> 8),
                                  // A global table of the smallest size (two entries), colour resolution 1
                                  // bit, background index 0, no aspect ratio; then its two black entries.
                                  0x80, 0, 0, 0, 0, 0, 0, 0, 0,
                                  // NETSCAPE2.0 application extension: loop count 0 repeats for ever.
                                  0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01,
                                  0x00, 0x00, 0x00};
    return std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes));
}

// A time from the first frame's, in hundredths of a second, to the nearest.
std::int64_t hundredths(std::int64_t ticks) {
    return ticks <= 0 ? 0 : ticks / ticks_per_delay + (ticks % ticks_per_delay >= ticks_per_delay / 2);
}

// How long each frame that is written shows, in hundredths of a second: to the next
// written frame's time, the last to the stop. The running total is rounded, so the
// sum follows the recording's length; a raised delay is made up by the next.
std::vector<std::uint32_t> frame_delays(std::span<const GifFrame> frames, std::int64_t stop) {
    std::vector<std::uint32_t> delays(frames.size(), 0);
    std::int64_t base = 0;
    std::int64_t shown = 0;
    std::optional<std::size_t> previous;
    const auto ends_at = [&](std::int64_t time) {
        const std::int64_t delay = std::max<std::int64_t>(min_delay, hundredths(time - base) - shown);
        delays[*previous] = std::uint32_t(std::min<std::int64_t>(delay, UINT32_MAX));
        shown += delays[*previous];
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!has_all_pixels(frames[i])) continue;
        if (previous) ends_at(frames[i].time);
        else base = frames[i].time;
        previous = i;
    }
    if (previous) ends_at(stop);
    return delays;
}

// The delay a frame's own block carries; what is left of a longer one goes into
// copies of the block (GifWriter::frame).
std::uint16_t first_delay(std::uint32_t delay) {
    return std::uint16_t(delay <= max_delay ? delay : std::min(max_delay, delay - min_delay));
}

Error too_large(const GifFrame& frame) {
    return make_error(
        fmt::format("GIF frame {}x{} is larger than the format's 65535 pixels", frame.width, frame.height));
}

// Writes blocks in order, the header before the first; keeps whether it went out.
class GifWriter {
public:
    explicit GifWriter(const GifSink& sink) : sink_(sink) {}

    // block carries first_delay(delay); a frame that shows longer is written again
    // for the rest, each copy at most the format's longest delay and at least 2.
    Status frame(const GifFrame& frame, std::span<const std::uint8_t> block, std::uint32_t delay) {
        if (!header_written_) {
            header_written_ = true;
            if (Status status = sink_(header(frame.width, frame.height)); !status) return status;
        }
        if (Status status = sink_(block); !status) return status;
        std::uint32_t rest = delay - first_delay(delay);
        if (rest == 0) return {};
        std::vector<std::uint8_t> copy(block.begin(), block.end());
        while (rest > 0) {
            const std::uint16_t piece = first_delay(rest);
            // The delay sits right after the graphic control extension's flags.
            copy[4] = std::uint8_t(piece);
            copy[5] = std::uint8_t(piece >> 8);
            if (Status status = sink_(copy); !status) return status;
            rest -= piece;
        }
        return {};
    }

    // The trailer once the header went out. A failure here is returned only when
    // nothing failed before.
    Status finish(Status result) {
        if (header_written_) {
            const std::uint8_t trailer[] = {0x3B};
            Status status = sink_(trailer);
            if (result && !status) return status;
        }
        return result;
    }

private:
    const GifSink& sink_;
    bool header_written_ = false;
};

Status write_sequential(std::span<const GifFrame> frames, std::span<const std::uint32_t> delays, GifWriter& writer) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const GifFrame& frame = frames[i];
        if (!has_all_pixels(frame)) continue;
        if (frame.width > max_side || frame.height > max_side) return fail(too_large(frame));
        if (Status status = writer.frame(frame, encode_gif_frame(frame, first_delay(delays[i])), delays[i]); !status)
            return status;
    }
    return {};
}

Status write_parallel(std::span<const GifFrame> frames, std::span<const std::uint32_t> delays, GifWriter& writer) {
    // The frames up to the first one too large are written; that one ends the export.
    std::size_t end = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (has_all_pixels(frames[i]) && (frames[i].width > max_side || frames[i].height > max_side)) {
            end = i;
            break;
        }

    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t first = 0; first < end; first += batch_frames) {
        const std::size_t count = std::min(batch_frames, end - first);
        blocks.assign(count, {});
        const std::size_t pixels = std::size_t(frames[first].width) * frames[first].height;
        for_each_band(count, std::max<std::size_t>(1, pixels), [&](std::size_t begin, std::size_t stop) {
            for (std::size_t i = begin; i < stop; ++i)
                if (has_all_pixels(frames[first + i]))
                    blocks[i] = encode_gif_frame(frames[first + i], first_delay(delays[first + i]));
        });
        for (std::size_t i = 0; i < count; ++i) {
            if (!has_all_pixels(frames[first + i])) continue;
            if (Status status = writer.frame(frames[first + i], blocks[i], delays[first + i]); !status) return status;
            std::vector<std::uint8_t>().swap(blocks[i]);
        }
    }
    if (end < frames.size()) return fail(too_large(frames[end]));
    return {};
}

}  // namespace

std::vector<std::uint8_t> encode_gif_frame(const GifFrame& frame, std::uint16_t delay) {
    const std::size_t bytes = std::size_t(frame.width) * frame.height * 4;
    // Kept per thread, like the compressor's table: one frame after another reuses it.
    thread_local IndexedImage image;
    index_colors(std::span<const std::uint8_t>(frame.pixels).first(bytes), gif_speed, image);
    // The table holds a power of two entries, at least two; the codes need at least
    // two bits.
    const std::uint32_t table_bits =
        std::max<std::uint32_t>(1, std::uint32_t(std::bit_width(image.palette.size() - 1)));
    const auto min_code_size = std::uint8_t(std::max<std::uint32_t>(2, table_bits));

    std::vector<std::uint8_t> out;
    out.reserve(32 + 3 * (std::size_t(1) << table_bits) + image.indices.size() / 2);
    // Graphic control extension: disposal in bits 2..4, no transparency.
    for (std::uint8_t byte : {0x21, 0xF9, 0x04, dispose_to_background << 2}) out.push_back(byte);
    put16(out, delay);
    out.push_back(0);  // transparent index, unused
    out.push_back(0);
    // Image descriptor at (0, 0) with a local table, not interlaced.
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, frame.width);
    put16(out, frame.height);
    out.push_back(std::uint8_t(0x80 | (table_bits - 1)));
    for (const PaletteColor& color : image.palette) out.insert(out.end(), color.begin(), color.end());
    out.insert(out.end(), 3 * ((std::size_t(1) << table_bits) - image.palette.size()), 0);
    lzw_encode(image.indices, min_code_size, out);
    return out;
}

Status write_gif(std::span<const GifFrame> frames, std::int64_t stop, const GifSink& sink, GifSchedule schedule) {
    // Before any encoding, and the same for both schedules: a frame's delay depends
    // on the next one's time, which the parallel encoder does not see in order.
    const std::vector<std::uint32_t> delays = frame_delays(frames, stop);
    GifWriter writer(sink);
    Status result = schedule == GifSchedule::Sequential ? write_sequential(frames, delays, writer)
                                                        : write_parallel(frames, delays, writer);
    return writer.finish(std::move(result));
}

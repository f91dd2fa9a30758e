// The GIF export over one to four small random frames (sides 1 to 64): the file
// decodes strictly, with every frame in order at its size; a frame of at most 256
// colours comes back exactly, any other takes the nearest of its table's entries.
#include <algorithm>
#include <vector>

#include "input.h"
#include "support/gif_decoder.h"

#include "recording/record/gif_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const auto count = std::size_t(input.take_in(1, 4));
    std::vector<GifFrame> frames(count);
    // 100 ms apart, so that every frame shows for 10 hundredths.
    for (GifFrame& frame : frames) {
        frame.time = (&frame - frames.data()) * std::int64_t(1'000'000);
        frame.width = std::uint32_t(input.take_in(1, 64));
        frame.height = std::uint32_t(input.take_in(1, 64));
        // Few colours (a palette of up to 300 drawn by index) or raw bytes.
        const auto colors = std::uint32_t(input.take_in(0, 300));
        frame.pixels.resize(std::size_t(frame.width) * frame.height * 4);
        for (std::size_t i = 0; i < frame.pixels.size() / 4; ++i) {
            std::uint32_t rgb = colors == 0 ? input.take<std::uint32_t>() : 0;
            if (colors != 0) rgb = (std::uint32_t(i % colors) * 2654435761u) ^ input.take<std::uint8_t>() % 2;
            frame.pixels[i * 4] = std::uint8_t(rgb >> 16);
            frame.pixels[i * 4 + 1] = std::uint8_t(rgb >> 8);
            frame.pixels[i * 4 + 2] = std::uint8_t(rgb);
            frame.pixels[i * 4 + 3] = 255;
        }
    }
    const bool sequential = input.take_bool();

    std::vector<std::uint8_t> bytes;
    const Status status = write_gif(
        frames, std::int64_t(count) * 1'000'000,
        [&](std::span<const std::uint8_t> piece) -> Status {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            return {};
        },
        sequential ? GifSchedule::Sequential : GifSchedule::Parallel);
    FUZZ_CHECK(status.has_value());

    const auto gif = decode_gif(bytes);
    FUZZ_CHECK(gif.has_value());
    FUZZ_CHECK(gif->width == frames[0].width && gif->height == frames[0].height);
    FUZZ_CHECK(gif->images.size() == frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const GifFrame& frame = frames[f];
        const DecodedGifImage& image = gif->images[f];
        FUZZ_CHECK(image.width == frame.width && image.height == frame.height);
        FUZZ_CHECK(image.has_control && image.delay == 10 && image.control_flags == 0x08);
        const auto& table = image.local_table;
        std::vector<std::uint32_t> colors;
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
            colors.push_back(std::uint32_t(frame.pixels[i]) << 16 | std::uint32_t(frame.pixels[i + 1]) << 8 |
                             frame.pixels[i + 2]);
        std::sort(colors.begin(), colors.end());
        if (std::unique(colors.begin(), colors.end()) - colors.begin() <= 256) {
            FUZZ_CHECK(gif_image_rgba(*gif, image) == frame.pixels);
            continue;
        }
        FUZZ_CHECK(table.size() == 256);
        // The brute-force nearest entry, at up to 512 pixels spread over the frame
        // (the unit tests check every pixel).
        const std::size_t pixels = image.indices.size();
        const std::size_t stride = std::max<std::size_t>(1, pixels / 512);
        for (std::size_t i = 0; i < pixels; i += stride) {
            const std::uint8_t* p = &frame.pixels[i * 4];
            int best = 0, best_d = 1 << 30;
            for (int e = 0; e < 256; ++e) {
                const int dr = table[e][0] - p[0], dg = table[e][1] - p[1], db = table[e][2] - p[2];
                const int d = dr * dr + dg * dg + db * db;
                if (d < best_d) best_d = d, best = e;
            }
            FUZZ_CHECK(image.indices[i] == best);
        }
    }
    return 0;
}

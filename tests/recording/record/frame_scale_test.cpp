#include "recording/record/frame_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "core/base/bands.h"
#include "core/base/resample.h"

namespace {

// A texture of w x h pixels with a pitch 3 pixels wider than its rows, filled by
// pattern(x, y, channel); the padding holds 0xEE, which must never show.
struct Texture {
    std::uint32_t width, height;
    std::size_t pitch;
    std::vector<std::uint8_t> bytes;
    MappedFrameView view() const { return {bytes.data(), pitch, width, height}; }
};

template <class F>
Texture make_texture(std::uint32_t w, std::uint32_t h, F pattern) {
    Texture t{w, h, (std::size_t(w) + 3) * 4, {}};
    t.bytes.assign(t.pitch * h, 0xEE);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (std::uint32_t c = 0; c < 4; ++c) t.bytes[y * t.pitch + x * 4 + c] = pattern(x, y, c);
    return t;
}

// The general resampler's Triangle result for the cropped frame, every channel
// filtered alike: colours and alpha go through it as two opaque pictures, so that
// alpha weights nothing.
std::vector<std::uint8_t> general_triangle(const std::vector<std::uint8_t>& bgra, std::uint32_t w, std::uint32_t h,
                                           std::uint32_t out_w, std::uint32_t out_h) {
    RasterImage colours = blank_raster(w, h);
    RasterImage alpha = blank_raster(w, h);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c) colours.pixels[i * 4 + c] = bgra[i * 4 + c];
        alpha.pixels[i * 4] = bgra[i * 4 + 3];
        colours.pixels[i * 4 + 3] = alpha.pixels[i * 4 + 3] = 255;
    }
    const RasterImage a = resize_image(colours, out_w, out_h, ResampleFilter::Triangle);
    const RasterImage b = resize_image(alpha, out_w, out_h, ResampleFilter::Triangle);
    std::vector<std::uint8_t> out(std::size_t(out_w) * out_h * 4);
    for (std::size_t i = 0; i < std::size_t(out_w) * out_h; ++i) {
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = a.pixels[i * 4 + c];
        out[i * 4 + 3] = b.pixels[i * 4];
    }
    return out;
}

int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int most = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

std::uint8_t noise(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    return std::uint8_t((x * 2654435761u ^ y * 40503u ^ c * 97u) >> 7);
}
std::uint8_t gradient(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    return std::uint8_t(c == 3 ? 255 : (x * (c + 1) + y * 3) % 256);
}
// One-pixel black and white text-like strokes: the worst case for a filter.
std::uint8_t strokes(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    return c == 3 ? 255 : ((x % 3 == 0) != (y % 5 == 1) ? 255 : 0);
}

}  // namespace

TEST(FrameScale, MatchesTheGeneralTriangleResamplerWithinOnePerChannel) {
    struct Case {
        const char* name;
        std::uint32_t tw, th;        // texture
        std::uint32_t left, top;     // crop offset
        std::uint32_t sw, sh, w, h;  // area and frame size
    };
    const Case cases[] = {
        {"5120x1440 ratio", 330, 100, 6, 4, 320, 90, 256, 72},
        {"7680x2160 ratio", 480, 135, 0, 0, 480, 134, 256, 72},
        {"4500x3000 ratio", 460, 310, 8, 6, 450, 300, 374, 248},
        {"tall", 300, 800, 0, 0, 300, 800, 152, 408},
        {"one axis kept", 70, 2, 2, 0, 66, 2, 64, 2},
        {"strong shrink", 10, 7, 0, 1, 10, 6, 4, 2},
        // Crops that reach past the texture: columns beyond it are black with alpha
        // 0, rows beyond it repeat its last row, both before the scale.
        {"past the right edge", 200, 80, 150, 10, 100, 60, 70, 42},
        {"past the bottom edge", 120, 60, 0, 40, 100, 60, 70, 42},
    };
    using Pattern = std::uint8_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
    const Pattern patterns[] = {noise, gradient, strokes};
    for (const Case& c : cases) {
        for (std::size_t p = 0; p < std::size(patterns); ++p) {
            SCOPED_TRACE(std::string(c.name) + " pattern " + std::to_string(p));
            const Texture texture = make_texture(c.tw, c.th, patterns[p]);
            const std::vector<std::uint8_t> cropped = copy_cropped_rows(texture.view(), c.left, c.top, c.sw, c.sh);
            const std::vector<std::uint8_t> scaled =
                scale_cropped_frame(texture.view(), c.left, c.top, c.sw, c.sh, c.w, c.h);
            ASSERT_EQ(scaled.size(), std::size_t(c.w) * c.h * 4);
            EXPECT_LE(largest_difference(scaled, general_triangle(cropped, c.sw, c.sh, c.w, c.h)), 1);
        }
    }

    // A crop that starts right of the texture has nothing to scale.
    const Texture texture = make_texture(40, 20, noise);
    EXPECT_EQ(scale_cropped_frame(texture.view(), 41, 0, 20, 10, 16, 8), std::vector<std::uint8_t>(16 * 8 * 4, 0));
}

TEST(FrameScale, FlatColoursStayExactAndBandsDoNotChangeTheResult) {
    // A whole 5120 x 1440 monitor of one colour gives 4096 x 1152 of exactly that
    // colour: the weights of every pixel sum to one, with no rounding drift.
    const RecordingGeometry big = recording_geometry(5120, 1440, std::nullopt);
    ASSERT_EQ(std::pair(big.width, big.height), std::pair(4096, 1152));
    std::vector<std::uint8_t> flat(std::size_t(5120) * 1440 * 4);
    for (std::size_t i = 0; i < flat.size(); i += 4) {
        flat[i] = 37;
        flat[i + 1] = 201;
        flat[i + 2] = 255;
        flat[i + 3] = 255;
    }
    const std::vector<std::uint8_t> frame = copy_frame_pixels({flat.data(), 5120 * 4, 5120, 1440}, big);
    ASSERT_EQ(frame.size(), std::size_t(4096) * 1152 * 4);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), flat.begin()));

    // Many small bands on every thread, or one thread: the same bytes.
    const Texture texture = make_texture(330, 100, noise);
    const RecordingGeometry g{330, 100, 256, 72, 6, 4, 320, 90};
    const std::size_t saved_work = matte_min_band_work().exchange(1);
    const std::vector<std::uint8_t> banded = copy_frame_pixels(texture.view(), g);
    matte_min_band_work() = saved_work;
    const unsigned saved_limit = matte_thread_limit().exchange(1);
    const std::vector<std::uint8_t> single = copy_frame_pixels(texture.view(), g);
    matte_thread_limit() = saved_limit;
    EXPECT_EQ(banded, single);

    // Within the decoder's limits the frame is the plain crop, byte for byte.
    const RecordingGeometry unscaled{330, 100, 320, 90, 6, 4};
    EXPECT_EQ(copy_frame_pixels(texture.view(), unscaled), copy_cropped_rows(texture.view(), 6, 4, 320, 90));
}

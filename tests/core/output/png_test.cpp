/*
 * Checks encode_png's output against stb_image for the pixels and against zlib for the compressed
 * stream. Round trips cover thin, wide and large images with noise, flat colour, gradients and
 * stripes at both compression levels. Other tests walk the chunks to check their order, the header
 * fields and the CRCs, inflate the joined IDAT data, and check that one image always gives the
 * same bytes and that a wrong buffer size or an empty image is refused.
 */
#include "core/output/png.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <zlib.h>

#include <cstring>
#include <random>

namespace {

// Decodes into four channels; on failure the image stays empty with width and height 0, so the
// size checks that follow fail.
RasterImage decode(const std::vector<std::uint8_t>& png) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    RasterImage image;
    if (data == nullptr) return image;
    image.width = std::uint32_t(w);
    image.height = std::uint32_t(h);
    image.pixels.assign(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    return image;
}

// PNG stores chunk lengths and header fields big-endian.
std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

enum class Content { Noise, Flat, Gradient, Stripes };

RasterImage make_image(std::uint32_t w, std::uint32_t h, Content content) {
    RasterImage image = blank_raster(w, h);
    // Seeding from the size makes each image the same on every run, so a failure repeats.
    std::mt19937 rng(w * 31 + h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            switch (content) {
            case Content::Noise:
                for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(rng());
                break;
            case Content::Flat: p[0] = 200, p[1] = 30, p[2] = 90, p[3] = 255; break;
            case Content::Gradient:
                p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x + y),
                p[3] = std::uint8_t(255 - x);
                break;
            case Content::Stripes:
                // Values that make the Paeth and Average predictors wrap around.
                p[0] = (x + y) % 3 ? 255 : 0, p[1] = std::uint8_t(x * 37), p[2] = y % 2 ? 1 : 254,
                p[3] = std::uint8_t(x ^ y);
                break;
            }
        }
    return image;
}

struct Case {
    std::uint32_t w, h;
    Content content;
};

class PngRoundTrip : public testing::TestWithParam<std::tuple<Case, PngCompression>> {};

TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
    const auto [c, compression] = GetParam();
    const RasterImage image = make_image(c.w, c.h, c.content);
    const auto png = encode_png(image, compression);
    ASSERT_TRUE(png) << one_line(png.error());
    const RasterImage decoded = decode(*png);
    ASSERT_EQ(decoded.width, c.w);
    ASSERT_EQ(decoded.height, c.h);
    EXPECT_TRUE(decoded.pixels == image.pixels);
}

// Nine shapes at both compression levels, 18 round trips, including one pixel, a single column of
// 5000 rows and a single row of 5000 pixels.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         testing::Combine(testing::Values(Case{1, 1, Content::Noise}, Case{3, 7, Content::Stripes},
                                                          Case{17, 5, Content::Noise}, Case{1, 5000, Content::Gradient},
                                                          Case{5000, 1, Content::Stripes},
                                                          Case{333, 999, Content::Noise}, Case{640, 480, Content::Flat},
                                                          Case{1001, 601, Content::Gradient},
                                                          Case{257, 3000, Content::Stripes}),
                                          testing::Values(PngCompression::Fast, PngCompression::Default)));

TEST(Png, HoldsOnlySignatureHeaderDataAndEnd) {
    const auto png = encode_png(make_image(1001, 601, Content::Noise));
    ASSERT_TRUE(png);
    const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    ASSERT_EQ(std::memcmp(png->data(), signature, 8), 0);
    std::vector<std::string> types;
    std::size_t at = 8;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC: 12 bytes plus the
    // length.
    while (at + 12 <= png->size()) {
        const std::uint32_t length = read_u32(png->data() + at);
        types.emplace_back(reinterpret_cast<const char*>(png->data() + at + 4), 4);
        if (types.size() == 1) {
            const std::uint8_t* ihdr = png->data() + at + 8;
            EXPECT_EQ(length, 13u);
            EXPECT_EQ(read_u32(ihdr), 1001u);
            EXPECT_EQ(read_u32(ihdr + 4), 601u);
            EXPECT_EQ(ihdr[8], 8);   // bits per channel
            EXPECT_EQ(ihdr[9], 6);   // RGBA
            EXPECT_EQ(ihdr[12], 0);  // not interlaced
        }
        at += 12 + length;
    }
    // Landing exactly on the end shows that no bytes trail the last chunk.
    EXPECT_EQ(at, png->size());
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    for (std::size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT");
}

// stb_image checks neither chunk CRCs nor the zlib checksum; strict decoders do.
TEST(Png, ChunkCrcsAndTheZlibStreamAreValid) {
    for (const auto& [w, h] : {std::pair{1u, 1u}, {2000u, 700u}, {1u, 5000u}}) {
        const auto png = encode_png(make_image(w, h, Content::Noise));
        ASSERT_TRUE(png);
        std::vector<std::uint8_t> idat;
        std::size_t idat_chunks = 0;
        for (std::size_t at = 8; at + 12 <= png->size();) {
            const std::uint32_t length = read_u32(png->data() + at);
            const std::uint8_t* type = png->data() + at + 4;
            // The CRC covers the type and the data, not the length.
            const uLong crc = crc32(0, type, 4 + length);
            EXPECT_EQ(read_u32(type + 4 + length), std::uint32_t(crc)) << w << "x" << h << " chunk at " << at;
            if (std::memcmp(type, "IDAT", 4) == 0) {
                // The data of every IDAT chunk is joined, since the zlib stream runs across them.
                idat.insert(idat.end(), type + 4, type + 4 + length);
                ++idat_chunks;
            }
            at += 12 + length;
        }
        if (w == 2000) {
            EXPECT_GT(idat_chunks, 1u);  // several bands
        }
        // inflate checks the header and the Adler-32 trailer.
        std::vector<std::uint8_t> raw(std::size_t(h) * (w * 4 + 1) + 1);
        z_stream stream{};
        ASSERT_EQ(inflateInit(&stream), Z_OK);
        stream.next_in = idat.data();
        stream.avail_in = uInt(idat.size());
        stream.next_out = raw.data();
        stream.avail_out = uInt(raw.size());
        // With room to spare, Z_FINISH must end in Z_STREAM_END, not in a full buffer or a data
        // error.
        EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << w << "x" << h << ": " << (stream.msg ? stream.msg : "");
        EXPECT_EQ(stream.total_out, raw.size() - 1);
        // All input consumed: nothing follows the zlib stream inside the IDAT data.
        EXPECT_EQ(stream.avail_in, 0u);
        inflateEnd(&stream);
    }
}

TEST(Png, BytesDoNotDependOnTheRun) {
    const RasterImage image = make_image(2000, 700, Content::Noise);
    const auto first = encode_png(image);
    const auto second = encode_png(image);
    ASSERT_TRUE(first && second);
    // Two encodes of the same image must give identical bytes.
    EXPECT_TRUE(*first == *second);
}

TEST(Png, RefusesAWrongBufferOrAnEmptyImage) {
    // 2 x 3 pixels need 24 bytes; 23 and 28 are both refused, as are zero sizes with an empty
    // buffer.
    const std::vector<std::uint8_t> bytes(4 * 6 - 1);
    EXPECT_FALSE(encode_png(bytes, 2, 3));
    EXPECT_FALSE(encode_png(std::vector<std::uint8_t>(4 * 6 + 4), 2, 3));
    EXPECT_FALSE(encode_png(std::vector<std::uint8_t>{}, 0, 0));
    EXPECT_FALSE(encode_png(std::vector<std::uint8_t>{}, 5, 0));
}

}  // namespace

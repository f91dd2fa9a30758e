/*
 * Tests the icon generator: the drawing canvas and matte style, the ICO container layout, and the
 * files write_icon_files produces. memory_folder turns an IconFolder into callbacks that keep each
 * written file in a map and the write order in a list, so no disk is touched. generated runs the
 * generator once into a function-local static shared by the tests that read its output, while the
 * error test builds its own folders. PNG payloads are decoded with stb_image and checked for size,
 * channel count, rounded transparent corners and the offsets in the ICO directory.
 */
#include "shell/icon/icon.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Reads little-endian values. The bytes promote to int before shifting, so the high byte is not
// lost.
std::uint32_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return u16_at(b, at) | (u16_at(b, at + 2) << 16);
}

// A PNG decoded to RGBA, with the number of channels the file itself holds.
struct Decoded {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> rgba;
    // Four bytes per pixel, with alpha at offset 3.
    std::uint8_t alpha(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};
Decoded decode(const std::uint8_t* data, std::size_t size) {
    Decoded d;
    // Asking for 4 channels makes rgba always RGBA, while channels reports the count the file
    // itself holds.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &d.width, &d.height, &d.channels, 4);
    // On a decode failure the sizes stay 0 and rgba stays empty, which the tests assert against.
    if (pixels == nullptr) return d;
    d.rgba.assign(pixels, pixels + std::size_t(d.width) * d.height * 4);
    stbi_image_free(pixels);
    return d;
}

// One run of the generator into a folder in memory, shared by the tests below.
struct Generated {
    Status status;
    std::vector<std::string> order;  // file names in write order
    std::map<std::string, std::vector<std::uint8_t>> files;
};

IconFolder memory_folder(Generated& g) {
    return IconFolder{
        [] { return Status{}; },
        [&g](std::u16string_view name, std::span<const std::uint8_t> bytes) {
            // Each UTF-16 unit is narrowed to one char; the names written here are ASCII.
            std::string n(name.begin(), name.end());
            g.order.push_back(n);
            g.files[n].assign(bytes.begin(), bytes.end());
            return Status{};
        },
        [](std::u16string_view name) { return "/out/" + std::string(name.begin(), name.end()); },
    };
}

const Generated& generated() {
    // The static makes the generator run once per process, however many tests read its output.
    static const Generated g = [] {
        Generated out;
        out.status = write_icon_files(memory_folder(out));
        return out;
    }();
    return g;
}

}  // namespace

TEST(Icon, CanvasCornersAndStyle) {
    RasterImage canvas = icon_canvas();
    ASSERT_EQ(canvas.width, 640u);
    ASSERT_EQ(canvas.height, 420u);
    const std::uint8_t* first = canvas.row(0);
    const std::uint8_t* last = canvas.row(419) + 639 * 4;
    // The top-left pixel and the bottom-right pixel have different colours.
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{251, 252, 255, 255}));
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{237, 238, 241, 255}));
    MatteStyle style = icon_style();
    EXPECT_EQ(style.name, "Aurora");
    const auto& blobs = std::get<MatteFill::Blobs>(style.fill.value);
    ASSERT_EQ(blobs.blobs.size(), 3u);
    EXPECT_EQ(blobs.blobs[2], (MatteBlob{0.55f, 1.0f, 0.60f, 0.66f, 0.22f, 0.48f}));
}

TEST(Icon, IcoLayoutOfSmallEntries) {
    std::vector<IconEntry> entries = {{256, {1, 2, 3}}, {24, {4, 5}}, {16, {6}}};
    std::vector<std::uint8_t> ico = ico_file_bytes(entries);
    // A 6-byte header, three 16-byte directory entries, then 6 payload bytes: 60 in all.
    ASSERT_EQ(ico.size(), 6u + 16 * 3 + 6);
    // Little-endian header: reserved 0, type 1, image count 3.
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin(), ico.begin() + 6), (std::vector<std::uint8_t>{0, 0, 1, 0, 3, 0}));
    // Side 256 does not fit in a byte and is stored as 0. Offsets: 6 + 3 × 16 = 54, then 54 + 3 =
    // 57, then 57 + 2 = 59.
    const std::uint32_t sides[] = {0, 24, 16}, lengths[] = {3, 2, 1}, offsets[] = {54, 57, 59};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t e = 6 + 16 * i;
        EXPECT_EQ(ico[e], sides[i]);
        EXPECT_EQ(ico[e + 1], sides[i]);
        EXPECT_EQ(ico[e + 2], 0);
        EXPECT_EQ(ico[e + 3], 0);
        // Each entry has one plane and 32 bits per pixel.
        EXPECT_EQ(u16_at(ico, e + 4), 1u);
        EXPECT_EQ(u16_at(ico, e + 6), 32u);
        EXPECT_EQ(u32_at(ico, e + 8), lengths[i]);
        EXPECT_EQ(u32_at(ico, e + 12), offsets[i]);
    }
    // Payloads follow the directory, concatenated in entry order.
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin() + 54, ico.end()), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Icon, GeneratedIcoHoldsSevenRoundedPngs) {
    const Generated& g = generated();
    ASSERT_TRUE(g.status) << one_line(g.status.error());
    // icon-256.png is written in the first pass, before the ICO file exists.
    EXPECT_EQ(g.order, (std::vector<std::string>{"icon-256.png", "zandroval.ico"}));
    const std::vector<std::uint8_t>& ico = g.files.at("zandroval.ico");
    // 6 + 7 × 16 = 118, which is where the first image starts.
    ASSERT_GE(ico.size(), 118u);
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin(), ico.begin() + 6), (std::vector<std::uint8_t>{0, 0, 1, 0, 7, 0}));

    std::uint32_t expected_offset = 118;
    std::vector<Decoded> images;
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(icon_sizes[i]);
        const std::size_t e = 6 + 16 * i;
        const std::uint32_t n = icon_sizes[i];
        EXPECT_EQ(ico[e], n == 256 ? 0 : n);
        EXPECT_EQ(ico[e + 1], n == 256 ? 0 : n);
        EXPECT_EQ(u16_at(ico, e + 4), 1u);
        EXPECT_EQ(u16_at(ico, e + 6), 32u);
        const std::uint32_t length = u32_at(ico, e + 8), offset = u32_at(ico, e + 12);
        // Each image starts exactly where the previous one ended, with no gap.
        EXPECT_EQ(offset, expected_offset);
        ASSERT_LE(std::size_t(offset) + length, ico.size());
        expected_offset = offset + length;
        // Every entry is stored as a PNG, starting with the PNG signature.
        EXPECT_EQ(std::memcmp(ico.data() + offset, "\x89PNG\r\n\x1a\n", 8), 0);
        Decoded d = decode(ico.data() + offset, length);
        EXPECT_EQ(d.width, int(n));
        EXPECT_EQ(d.height, int(n));
        EXPECT_EQ(d.channels, 4);
        ASSERT_FALSE(d.rgba.empty());
        // Transparent corners, opaque centre, in every size.
        EXPECT_EQ(d.alpha(0, 0), 0);
        EXPECT_EQ(d.alpha(int(n) - 1, int(n) - 1), 0);
        EXPECT_EQ(d.alpha(int(n) / 2, int(n) / 2), 255);
        images.push_back(std::move(d));
    }
    EXPECT_EQ(expected_offset, ico.size());  // the last image ends the file

    // The corner arc of the 256 image (R = 51.2) and of the 16 image (R = 3.2).
    const Decoded& big = images[0];
    struct Point {
        int x, y, alpha;
    };
    // On the left edge, (0,50) sits on the arc and is almost opaque while (0,51) is fully opaque.
    // On the diagonal, (14,14) lies outside the arc and (15,15) inside it.
    const Point points[] = {{0, 50, 253}, {0, 51, 255}, {0, 128, 255}, {14, 14, 0}, {15, 15, 255}};
    for (const Point& p : points) EXPECT_EQ(big.alpha(p.x, p.y), p.alpha) << p.x << "," << p.y;
    // In the last, smallest entry even pixel (1,1) is opaque.
    EXPECT_EQ(images[6].alpha(1, 1), 255);

    // icon-256.png (default compression) holds the same pixels as the first entry.
    const std::vector<std::uint8_t>& png = g.files.at("icon-256.png");
    Decoded separate = decode(png.data(), png.size());
    EXPECT_EQ(separate.width, 256);
    EXPECT_EQ(separate.rgba, big.rgba);
}

TEST(Icon, ErrorsReturnUnchangedAndKeepEarlierFiles) {
    Generated g;
    IconFolder folder = memory_folder(g);
    // The folder creation error is returned unchanged, and nothing is written.
    folder.create = [] { return Status(fail("Access is denied. (os error 5)")); };
    Status status = write_icon_files(folder);
    ASSERT_FALSE(status);
    EXPECT_EQ(one_line(status.error()), "Access is denied. (os error 5)");
    EXPECT_TRUE(g.order.empty());

    // A failing ICO write leaves icon-256.png in place.
    folder = memory_folder(g);
    auto write = folder.write;
    // Wraps the recording write so only the ICO file fails.
    folder.write = [write](std::u16string_view name, std::span<const std::uint8_t> bytes) -> Status {
        if (name == u"zandroval.ico") return fail("There is not enough space on the disk. (os error 112)");
        return write(name, bytes);
    };
    status = write_icon_files(folder);
    ASSERT_FALSE(status);
    EXPECT_EQ(one_line(status.error()), "There is not enough space on the disk. (os error 112)");
    EXPECT_EQ(g.order, (std::vector<std::string>{"icon-256.png"}));
}

// Decoded frames laid out as decoders really deliver them: rows padded beyond the
// width, a frame padded beyond the picture with the picture given by the minimum
// display aperture, and an output type that changes after the first frame. A fake
// reader proves the probe and the trim against each layout; Wine's own reader
// decodes a 1366-wide recording, whose rows it pads to 1368 bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/raster.h"
#include "core/output/output.h"
#include "core/output/png.h"
#include "recording/trim/fake_source_reader_win.h"
#include "recording/trim/frame_rows.h"
#include "recording/trim/source_reader_win.h"
#include "recording/trim/trim_win.h"
#include "support/fake_sink_writer_win.h"

namespace {

using fake_reader::FakeSourceReader;
using fake_reader::OutputType;
using fake_reader::PictureBytes;
using fake_reader::video_area;

constexpr std::uint32_t picture_width = 40;
constexpr std::uint32_t picture_height = 22;

FakeSourceReader* fake_reader_now = nullptr;
fake_mf::FakeSinkWriter* fake_writer_now = nullptr;

HRESULT WINAPI open_fake_reader(LPCWSTR, IMFAttributes*, IMFSourceReader** out) {
    fake_reader_now->AddRef();
    *out = fake_reader_now;
    return S_OK;
}

HRESULT WINAPI open_fake_writer(LPCWSTR, IMFByteStream*, IMFAttributes*, IMFSinkWriter** out) {
    fake_writer_now->AddRef();
    *out = fake_writer_now;
    return S_OK;
}

const MediaFoundationApi& platform() {
    static const MediaFoundationApi* api = [] {
        Result<const MediaFoundationApi*> loaded = media_foundation();
        return loaded ? *loaded : nullptr;
    }();
    return *api;
}

// The probe of a 120-wide strip as high as the picture, through the fake reader.
Result<RecordingProbe> probe_through(FakeSourceReader& reader) {
    fake_reader_now = &reader;
    MediaFoundationApi api = platform();
    api.create_source_reader_from_url = open_fake_reader;
    Result<RecordingProbe> probe = probe_recording(api, u"C:\\fake.mp4", 120, picture_height);
    fake_reader_now = nullptr;
    return probe;
}

// A picture whose every row and column differs, so a wrong pitch, offset or plane
// shows: RGB32 {6x, 11y, 250 − 3x − 2y, 255}; NV12 luma 16 + (5x + 9y) mod 219 and
// per 2 × 2 block U 64 + 5bx + 3by, V 200 − 4bx − 6by.
PictureBytes picture(bool nv12) {
    PictureBytes p{{}, picture_width, picture_height};
    if (!nv12) {
        for (std::uint32_t y = 0; y < picture_height; ++y)
            for (std::uint32_t x = 0; x < picture_width; ++x)
                p.bytes.insert(p.bytes.end(),
                               {std::uint8_t(6 * x), std::uint8_t(11 * y), std::uint8_t(250 - 3 * x - 2 * y), 255});
        return p;
    }
    for (std::uint32_t y = 0; y < picture_height; ++y)
        for (std::uint32_t x = 0; x < picture_width; ++x) p.bytes.push_back(std::uint8_t(16 + (5 * x + 9 * y) % 219));
    for (std::uint32_t by = 0; by < picture_height / 2; ++by)
        for (std::uint32_t bx = 0; bx < picture_width / 2; ++bx)
            p.bytes.insert(p.bytes.end(), {std::uint8_t(64 + 5 * bx + 3 * by), std::uint8_t(200 - 4 * bx - 6 * by)});
    return p;
}

// The picture as a top-down 32-bit frame: the RGB32 bytes, or the NV12 planes
// converted as a tight frame (the conversion itself is proven natively).
std::vector<std::uint8_t> expected_frame(bool nv12) {
    const PictureBytes p = picture(nv12);
    if (!nv12) return p.bytes;
    Result<std::vector<std::uint8_t>> frame =
        copy_frame_rows(p.bytes, {FrameFormat::Nv12, picture_width, picture_height, std::int32_t(picture_width)},
                        picture_width, picture_height);
    return frame ? *frame : std::vector<std::uint8_t>{};
}

struct LayoutCase {
    const char* name;
    bool nv12;
    // The type at open, then the padded one the decoder changes to.
    std::vector<OutputType> types;
    const char* lock;  // the lock the frames are read through
};

// After the first frame every case turns to a 48 × 32 frame with the picture at
// (4, 2) by the aperture, and a pitch wider than 48 pixels.
std::vector<LayoutCase> layout_cases() {
    const MFVideoArea aperture = video_area(4, 2, picture_width, picture_height);
    return {
        // Wine's way: plain buffers, no default stride; the pitch follows from the length.
        {"NV12 plain buffers",
         true,
         {{picture_width, picture_height, 44, std::nullopt, std::nullopt, false},
          {48, 32, 64, std::nullopt, aperture, false}},
         "Lock"},
        // A 2-D buffer's pitch wins over the type's stride.
        {"NV12 2-D buffers",
         true,
         {{picture_width, picture_height, 64, std::nullopt, std::nullopt, true}, {48, 32, 80, 48, aperture, true}},
         "Lock2DSize read"},
        // Windows converting to RGB32: bottom-up surfaces, scan line 0 last in memory.
        {"RGB32 bottom-up 2-D buffers",
         false,
         {{picture_width, picture_height, -160, -160, std::nullopt, true}, {48, 32, -256, -192, aperture, true}},
         "Lock2DSize read"},
        // A 2-D buffer that cannot give its bounds is read as a contiguous copy.
        {"RGB32 bottom-up 2-D buffers without IMF2DBuffer2",
         false,
         {{picture_width, picture_height, -160, -160, std::nullopt, true, false},
          {48, 32, -256, -192, aperture, true, false}},
         "Lock"},
        {"RGB32 plain buffers with the type's stride",
         false,
         {{picture_width, picture_height, 160, 160, std::nullopt, false}, {48, 32, -208, -208, aperture, false}},
         "Lock"},
    };
}

bool called(const std::vector<std::string>& calls, const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

class FrameLayoutOnWine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(&platform(), nullptr);
        ASSERT_TRUE(mf_startup(platform()));
        fake_reader::live_buffers = 0;
    }
};

}  // namespace

TEST_F(FrameLayoutOnWine, ThumbnailsShowThePictureBeforeAndAfterTheDecoderChangesItsType) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.name);
        FakeSourceReader reader(platform(), c.nv12, picture(c.nv12), c.types, 3);
        // 22 high for a 40 × 22 picture: thumbnails at full size, 3 to fill 120.
        Result<RecordingProbe> probe = probe_through(reader);
        ASSERT_TRUE(probe) << fmt::format("{:#}", probe.error());
        EXPECT_EQ(probe->duration, 30'000'000);
        ASSERT_EQ(probe->thumbnails.size(), 3u);
        const std::vector<std::uint8_t> expected = expected_frame(c.nv12);
        for (std::size_t k = 0; k < probe->thumbnails.size(); ++k) {
            const Thumbnail& t = probe->thumbnails[k];
            EXPECT_EQ(t.width, picture_width);
            EXPECT_EQ(t.height, picture_height);
            EXPECT_TRUE(t.pixels == expected) << "thumbnail " << k << (k == 0 ? " (open type)" : " (changed type)");
        }
        // Read twice: at open and at the change, after which the flag was not repeated.
        EXPECT_EQ(std::count(reader.calls.begin(), reader.calls.end(), "GetCurrentMediaType"), 2);
        EXPECT_TRUE(called(reader.calls, c.lock));
        // Lock2D gives no bounds to check against: never used.
        for (const char* other : {"Lock", "Lock2DSize read", "Lock2D"})
            EXPECT_TRUE(std::string(other) == c.lock || !called(reader.calls, other)) << other;
        EXPECT_EQ(reader.refs(), 1u);
        EXPECT_EQ(fake_reader::live_buffers, 0);
    }
}

TEST_F(FrameLayoutOnWine, TrimmedFramesKeepThePictureSizeAndEqualThePicture) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.name);
        FakeSourceReader reader(platform(), c.nv12, picture(c.nv12), c.types, 3);
        fake_mf::FakeSinkWriter writer;
        fake_reader_now = &reader;
        fake_writer_now = &writer;
        MediaFoundationApi api = platform();
        api.create_source_reader_from_url = open_fake_reader;
        api.create_sink_writer_from_url = open_fake_writer;
        const TrimFileOps files{
            .create_new = [](const std::u16string&) -> Result<bool> { return true; },
            .remove = [](const std::u16string&) -> Status { return {}; },
            .replace = [](const std::u16string&, const std::u16string&) -> Status { return {}; },
        };
        Status trimmed = trim_recording(api, files, u"C:\\fake.mp4", u"C:\\fake-trim.mp4", 0, 30'000'000);
        fake_reader_now = nullptr;
        fake_writer_now = nullptr;
        ASSERT_TRUE(trimmed) << fmt::format("{:#}", trimmed.error());
        // The writer's size is the picture's as read at open, not the padded frame's.
        ASSERT_FALSE(writer.types.empty());
        EXPECT_TRUE(called(writer.calls, "Finalize"));
        bool sized = false;
        for (const fake_mf::Attribute& a : writer.types[0])
            if (IsEqualGUID(a.key, MF_MT_FRAME_SIZE)) {
                sized = true;
                EXPECT_EQ(a.value, (std::uint64_t{picture_width} << 32) | picture_height);
            }
        EXPECT_TRUE(sized);

        const std::vector<std::uint8_t> expected = expected_frame(c.nv12);
        ASSERT_EQ(writer.written.size(), 3u);
        for (std::size_t k = 0; k < writer.written.size(); ++k) {
            ComPtr<IMFMediaBuffer> buffer;
            ASSERT_TRUE(SUCCEEDED(writer.written[k].sample->ConvertToContiguousBuffer(buffer.put())));
            BYTE* data = nullptr;
            DWORD length = 0;
            ASSERT_TRUE(SUCCEEDED(buffer->Lock(&data, nullptr, &length)));
            const std::vector<std::uint8_t> frame(data, data + length);
            buffer->Unlock();
            EXPECT_TRUE(frame == expected) << "frame " << k << ", " << length << " bytes";
        }
        writer.written.clear();
        EXPECT_EQ(reader.refs(), 1u);
        EXPECT_EQ(fake_reader::live_buffers, 0);
    }
}

TEST_F(FrameLayoutOnWine, A2DBufferWhoseBoundsLeaveOutARowIsRefused) {
    const std::int32_t tight_rgb = std::int32_t(picture_width) * 4;
    struct Case {
        const char* name;
        bool nv12;
        std::int32_t pitch;
    };
    const Case cases[] = {
        {"RGB32 top-down", false, tight_rgb},
        {"RGB32 bottom-up", false, -tight_rgb},
        {"NV12", true, std::int32_t(picture_width)},
    };
    for (const Case& c : cases) {
        for (fake_reader::ShortRow short_row : {fake_reader::ShortRow::First, fake_reader::ShortRow::Last}) {
            SCOPED_TRACE(fmt::format("{}, {} row left out", c.name,
                                     short_row == fake_reader::ShortRow::First ? "first" : "last"));
            FakeSourceReader reader(platform(), c.nv12, picture(c.nv12),
                                    {{picture_width, picture_height, c.pitch, std::nullopt, std::nullopt, true}}, 3);
            reader.short_row = short_row;
            Result<RecordingProbe> probe = probe_through(reader);
            ASSERT_FALSE(probe);
            EXPECT_EQ(probe.error().outermost(), "short frame buffer") << fmt::format("{:#}", probe.error());
            // Locked and unlocked once: the refusal comes before any row is read.
            EXPECT_EQ(std::count(reader.calls.begin(), reader.calls.end(), "Lock2DSize read"), 1);
            EXPECT_EQ(std::count(reader.calls.begin(), reader.calls.end(), "Unlock2D"), 1);
            EXPECT_EQ(reader.refs(), 1u);
            EXPECT_EQ(fake_reader::live_buffers, 0);
        }
    }
}

TEST_F(FrameLayoutOnWine, ATypeThatCannotBeReadAfterTheChangeFailsTheProbe) {
    std::vector<OutputType> types = layout_cases()[0].types;
    // The changed type lacks its frame size.
    FakeSourceReader reader(platform(), true, picture(true), types, 3);
    reader.drop_frame_size_after_change = true;
    Result<RecordingProbe> probe = probe_through(reader);
    ASSERT_FALSE(probe);
    EXPECT_EQ(probe.error().code_kind, ErrorCodeKind::HResult);
    EXPECT_EQ(probe.error().code, static_cast<std::uint32_t>(MF_E_ATTRIBUTENOTFOUND))
        << fmt::format("{:#}", probe.error());
    EXPECT_EQ(reader.refs(), 1u);
    EXPECT_EQ(fake_reader::live_buffers, 0);
}

namespace {

// The fixture's Unix path as Wine sees it (drive Z:); empty without ffmpeg.
std::u16string wide_bars_path() {
    const std::string unix_path = ZANDROVAL_WIDE_BARS_MP4;
    if (unix_path.empty()) return {};
    std::u16string path = u"Z:";
    for (char c : unix_path) path += c == '/' ? u'\\' : char16_t(c);
    return path;
}

// The thumbnails side by side, kept in <build>/test-artifacts to be looked at.
void keep_strip(const std::vector<Thumbnail>& thumbnails, const std::u16string& name) {
    if (thumbnails.empty()) return;
    const std::uint32_t height = thumbnails[0].height;
    std::uint32_t width = 0;
    for (const Thumbnail& t : thumbnails) width += t.width;
    RasterImage strip = blank_raster(width, height);
    std::uint32_t x0 = 0;
    for (const Thumbnail& t : thumbnails) {
        for (std::uint32_t y = 0; y < t.height; ++y)
            for (std::uint32_t x = 0; x < t.width; ++x) {
                const std::uint8_t* bgra = t.pixels.data() + (std::size_t{y} * t.width + x) * 4;
                std::uint8_t* rgba = strip.row(y) + std::size_t{x0 + x} * 4;
                rgba[0] = bgra[2];
                rgba[1] = bgra[1];
                rgba[2] = bgra[0];
                rgba[3] = 255;
            }
        x0 += t.width;
    }
    std::string exe = ZANDROVAL_EXE_PATH;
    std::string build = exe.substr(0, exe.find_last_of('/'));
    build = build.substr(0, build.find_last_of('/'));
    std::u16string folder = u"Z:";
    for (char c : build + "/test-artifacts") folder += c == '/' ? u'\\' : char16_t(c);
    ASSERT_TRUE(create_folder_all(folder));
    ASSERT_TRUE(write_png_file(folder + u"\\" + name, strip));
}

}  // namespace

TEST_F(FrameLayoutOnWine, WinesReaderGivesUnshearedThumbnailsOfA1366WideRecording) {
    if (wide_bars_path().empty()) GTEST_SKIP() << "no ffmpeg on the build machine: no fixture";
    Result<OpenedReader> opened = open_source_reader(platform(), wide_bars_path(), false);
    ASSERT_TRUE(opened) << fmt::format("{:#}", opened.error());
    EXPECT_EQ(opened->width, 1366u);
    EXPECT_EQ(opened->height, 766u);

    // 54 high: 54 × 1366 ÷ 766 = 96.3, so 96 wide; ceil(320 ÷ 96) = 4.
    Result<RecordingProbe> probe = probe_recording(wide_bars_path(), 320, 54);
    ASSERT_TRUE(probe) << fmt::format("{:#}", probe.error());
    ASSERT_EQ(probe->thumbnails.size(), 4u);
    keep_strip(probe->thumbnails, u"thumbnails-1366x766.png");
    // The seven bars at 75 %: grey, yellow, cyan, green, magenta, red, blue (blue,
    // green, red bytes). A sheared frame moves each row two pixels further right per
    // row, so the bars hold only near the top; they must hold at every row of the
    // upper two thirds.
    const int bars[7][3] = {{191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0},
                            {191, 0, 191},   {0, 0, 191},   {191, 0, 0}};
    for (const Thumbnail& t : probe->thumbnails) {
        ASSERT_EQ(t.width, 96u);
        ASSERT_EQ(t.height, 54u);
        for (std::uint32_t y : {2u, 12u, 22u, 32u}) {
            for (int bar = 0; bar < 7; ++bar) {
                // The middle of each bar, away from its edges.
                const std::uint32_t x = static_cast<std::uint32_t>((bar + 0.5) * 96 / 7);
                const std::uint8_t* p = t.pixels.data() + (std::size_t{y} * 96 + x) * 4;
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_LE(std::abs(p[channel] - bars[bar][channel]), 40)
                        << "row " << y << " bar " << bar << " channel " << channel;
            }
        }
    }
}

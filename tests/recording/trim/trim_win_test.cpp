// Probing and trimming through Wine's source reader on a colour-bar recording that
// the build makes with the host's ffmpeg. Wine's reader decodes to NV12 (it refuses
// RGB32) and Wine has no MP4 sink writer, so the full trim runs here over a fake
// sink writer, and the real one is proven to fail with its context.
#include "recording/trim/trim_win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "recording/trim/source_reader_win.h"
#include "support/fake_sink_writer_win.h"

namespace {

namespace fs = std::filesystem;

// The sink writer hook is a plain function pointer with no context argument, so the test hands it
// the fake through this global. The hook also records the URL it was asked to open.
fake_mf::FakeSinkWriter* fake_writer = nullptr;
std::wstring fake_writer_url;

HRESULT WINAPI fake_create_sink_writer(LPCWSTR url, IMFByteStream*, IMFAttributes*, IMFSinkWriter** out) {
    fake_writer_url = url;
    // The caller receives its own reference, as COM requires, while the test keeps ownership of
    // the stack object.
    fake_writer->AddRef();
    *out = fake_writer;
    return S_OK;
}

// Gives nullptr when the Media Foundation entry points cannot be loaded; SetUp asserts against
// that before any test body runs.
const MediaFoundationApi* platform() {
    Result<const MediaFoundationApi*> loaded = media_foundation();
    return loaded ? *loaded : nullptr;
}

// The fixture's Unix path as Wine sees it: the Unix root is drive Z:.
// Empty when the build machine had no ffmpeg.
std::u16string bars_path() {
    const std::string unix_path = ZANDROVAL_BARS_MP4;
    if (unix_path.empty()) return {};
    std::u16string path = u"Z:";
    // Each byte is widened to one UTF-16 unit and '/' becomes '\', so "/tmp/bars.mp4" becomes
    // "Z:\tmp\bars.mp4".
    for (char c : unix_path) path += c == '/' ? u'\\' : char16_t(c);
    return path;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TrimOnWine : public testing::Test {
protected:
    void SetUp() override {
        if (bars_path().empty()) GTEST_SKIP() << "no ffmpeg on the build machine: no fixture";
        ASSERT_NE(platform(), nullptr);
        // Media Foundation is started before any reader is opened in the test bodies.
        ASSERT_TRUE(mf_startup(*platform()));
        // One folder per test: ctest runs these tests in parallel processes.
        folder_ = fs::temp_directory_path() /
                  (std::string("zandroval-trim-win-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Cleanup errors are ignored so a locked or missing folder cannot throw from TearDown.
        fs::remove_all(folder_, ignored);
    }
    std::size_t file_count() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }
    fs::path folder_;
};

}  // namespace

TEST_F(TrimOnWine, ProbeGivesTheDurationAndThumbnailsOfTheBars) {
    Result<OpenedReader> opened = open_source_reader(*platform(), bars_path(), false);
    ASSERT_TRUE(opened) << fmt::format("{:#}", opened.error());
    EXPECT_EQ(opened->width, 320u);
    EXPECT_EQ(opened->height, 240u);

    Result<RecordingProbe> probe = probe_recording(bars_path(), 320, 54);
    ASSERT_TRUE(probe) << fmt::format("{:#}", probe.error());
    // Times are in 100-nanosecond units: about two seconds, within 0.02 s.
    EXPECT_NEAR(static_cast<double>(probe->duration), 20'000'000.0, 200'000.0);
    // 54 × 320 ÷ 240 = 72 wide; ceil(320 ÷ 72) = 5.
    ASSERT_EQ(probe->thumbnails.size(), 5u);
    // The seven bars of the top two thirds at 75 %: grey, yellow, cyan, green, magenta, red, blue.
    const int bars[7][3] = {{191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0},
                            {191, 0, 191},   {0, 0, 191},   {191, 0, 0}};  // blue, green, red
    for (const Thumbnail& t : probe->thumbnails) {
        ASSERT_EQ(t.width, 72u);
        ASSERT_EQ(t.height, 54u);
        ASSERT_EQ(t.pixels.size(), 72u * 54 * 4);
        for (int bar = 0; bar < 7; ++bar) {
            // Picks the centre column of each bar, e.g. bar 0 → 0.5 × 72 ÷ 7 ≈ 5.1 → 5 and bar 6 →
            // 66. Row 10 lies in the top two thirds of the 54 rows. A tolerance of 40 covers the
            // colour loss from decoding through NV12.
            const std::uint32_t x = static_cast<std::uint32_t>((bar + 0.5) * 72 / 7);
            const std::uint8_t* p = t.pixels.data() + (std::size_t{10} * 72 + x) * 4;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_LE(std::abs(p[channel] - bars[bar][channel]), 40) << "bar " << bar << " channel " << channel;
            // Every thumbnail pixel is fully opaque.
            EXPECT_EQ(p[3], 255);
        }
    }

    // A strip only 6 wide still yields three thumbnails, where the ceil rule above would give 1.
    Result<RecordingProbe> small = probe_recording(bars_path(), 6, 54);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->thumbnails.size(), 3u);
}

TEST_F(TrimOnWine, AMissingFileFailsToOpenAndBadStripSizesAreRefused) {
    Result<RecordingProbe> missing = probe_recording((folder_ / "gone.mp4").u16string(), 320, 54);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().outermost(), "open reader");
    Result<RecordingProbe> flat = probe_recording(bars_path(), 320, 0);
    ASSERT_FALSE(flat);
    // A zero strip height is refused before the file is opened.
    EXPECT_EQ(flat.error().outermost(), "bad probe size");
}

TEST_F(TrimOnWine, TheRealWriterFailsWithItsContextAndLeavesNoFileBehind) {
    const fs::path destination = folder_ / "bars-trim.mp4";
    std::ofstream(destination, std::ios::binary) << "earlier trim";
    // This overload uses the platform's own sink writer, which cannot make an MP4 here.
    Status trimmed = trim_recording(bars_path(), destination.u16string(), 5'000'000, 15'000'000);
    ASSERT_FALSE(trimmed);
    EXPECT_EQ(trimmed.error().outermost(), "create sink writer") << fmt::format("{:#}", trimmed.error());
    // The failure leaves the earlier destination as it was, and no temporary stays in the folder.
    EXPECT_EQ(contents(destination), "earlier trim");
    EXPECT_EQ(file_count(), 1u);

    // An empty range is refused before any file is created, so the count stays at 1.
    Status empty = trim_recording(bars_path(), (folder_ / "other.mp4").u16string(), 15'000'000, 15'000'000);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().outermost(), "empty trim range");
    EXPECT_EQ(file_count(), 1u);
}

TEST_F(TrimOnWine, TrimCopiesTheWindowWithShiftedTimesToTheWriter) {
    fake_mf::FakeSinkWriter writer;
    fake_writer = &writer;
    MediaFoundationApi api = *platform();
    // Only the sink writer factory is replaced; the real source reader still decodes the fixture.
    api.create_sink_writer_from_url = fake_create_sink_writer;
    std::vector<std::pair<std::u16string, std::u16string>> moves;
    // None of these callbacks touches the disk; replace only records each move, so the test can
    // compare it with the URL the writer was given.
    const TrimFileOps files{
        .create_new = [](const std::u16string&) -> Result<bool> { return true; },
        .remove = [](const std::u16string&) -> Status { return {}; },
        .replace = [&](const std::u16string& from, const std::u16string& to) -> Status {
            moves.emplace_back(from, to);
            return {};
        },
    };
    const std::u16string destination = (folder_ / "bars-trim.mp4").u16string();
    Status trimmed = trim_recording(api, files, bars_path(), destination, 5'000'000, 15'000'000);
    // Cleared before any ASSERT can return, so the global never points at the destroyed stack
    // writer.
    fake_writer = nullptr;
    ASSERT_TRUE(trimmed) << fmt::format("{:#}", trimmed.error());
    EXPECT_EQ(writer.calls.back(), "Finalize");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].second, destination);
    // The writer was opened on the same temporary that was then moved onto the destination.
    EXPECT_EQ(std::u16string(fake_writer_url.begin(), fake_writer_url.end()), moves[0].first);

    std::size_t frames = 0;
    std::size_t sounds = 0;
    for (const fake_mf::FakeSinkWriter::Written& w : writer.written) {
        LONGLONG time = -1;
        ASSERT_TRUE(SUCCEEDED(w.sample->GetSampleTime(&time)));
        EXPECT_GE(time, 0);
        // The window 5,000,000 to 15,000,000 is shifted to start at 0, so every written time lies
        // in [0, 10,000,000).
        EXPECT_LT(time, 10'000'000);
        ComPtr<IMFMediaBuffer> buffer;
        ASSERT_TRUE(SUCCEEDED(w.sample->ConvertToContiguousBuffer(buffer.put())));
        DWORD length = 0;
        ASSERT_TRUE(SUCCEEDED(buffer->GetCurrentLength(&length)));
        if (w.stream == 0) {
            ++frames;
            // Stream 0 receives frames of four bytes per pixel at 320 × 240.
            EXPECT_EQ(length, 320u * 240 * 4);
        } else {
            ++sounds;
            // Every non-video sample goes to stream 1.
            EXPECT_EQ(w.stream, 1u);
        }
    }
    // One second at 30 frames a second, give or take the frames at the edges.
    EXPECT_NEAR(static_cast<double>(frames), 30.0, 2.0);
    EXPECT_GT(sounds, 0u);
}

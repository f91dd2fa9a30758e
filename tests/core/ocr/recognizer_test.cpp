/*
 * Drives recognize_text_with through a scripted TextRecognizer that journals every call. It checks
 * the order of the steps: engine creation, limit query, start, wait, then the line reads. It
 * checks that a wide picture is scaled to the engine's limit, or to 2600 when the limit cannot be
 * read, and that a tall picture is read in overlapping bands with each line kept once. It also
 * checks that each failing step stops the run with its own code and context. Each test scripts the
 * fake's answers before the call and reads calls, given and pictures afterwards.
 */
#include "core/ocr/recognizer.h"

#include "core/ocr/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an HResult-kind platform error whose message shows the code in eight upper-case hex
// digits, so 0x80070057 gives "failure (0x80070057)", the exact text the failure cases compare
// against.
Error platform(std::uint32_t code) {
    return make_platform_error(fmt::format("failure (0x{:08X})", code), ErrorCodeKind::HResult, code);
}

// A recogniser that answers from a script and journals its calls.
struct FakeRecognizer final : TextRecognizer {
    // Scripted answers, one per step; by default every step succeeds, the limit is 2600 and there
    // are no lines.
    Result<bool> engine = true;
    std::optional<std::uint32_t> limit = 2600;
    Status started;
    Status waited;
    Result<std::uint32_t> count = 0;
    std::vector<Result<std::u16string>> lines;
    // Lines by read, when the picture is read in bands (count and lines then unused).
    std::vector<std::vector<RecognizedLine>> band_lines;

    // Each override appends its step name here, so a test can compare the whole call sequence at
    // once.
    std::vector<std::string> calls;
    // Size of the last picture given to start; pictures keeps every one, one per band read.
    OcrSize given{};
    std::vector<RasterImage> pictures;

    Result<bool> create_engine() override {
        calls.push_back("create_engine");
        return engine;
    }
    std::optional<std::uint32_t> max_image_dimension() override {
        calls.push_back("max_image_dimension");
        return limit;
    }
    Status start(const RasterImage& image) override {
        calls.push_back("start");
        given = {image.width, image.height};
        pictures.push_back(image);
        return started;
    }
    Status wait() override {
        calls.push_back("wait");
        return waited;
    }
    Result<std::uint32_t> line_count() override {
        calls.push_back("line_count");
        // With band_lines scripted, the band being read is the picture last given to start, so
        // pictures.size() - 1 selects its lines and count is ignored.
        if (!band_lines.empty()) return std::uint32_t(band_lines.at(pictures.size() - 1).size());
        return count;
    }
    Result<RecognizedLine> line(std::uint32_t index) override {
        calls.push_back(fmt::format("line {}", index));
        if (!band_lines.empty()) return band_lines.at(pictures.size() - 1).at(index);
        const Result<std::u16string>& text = lines.at(index);
        // A scripted failure for this index is passed on as the line's failure, which the "line
        // unreadable" case relies on.
        if (!text) return fail(text.error());
        // Every plain scripted line gets the same 10 x 10 box at the origin, so a single-read run
        // keeps them all.
        return RecognizedLine{.text = *text, .box = OcrBox{0, 0, 10, 10}};
    }
};

// Keeps count equal to the number of scripted lines, so line_count and line agree.
FakeRecognizer with_lines(std::vector<Result<std::u16string>> lines) {
    FakeRecognizer fake;
    fake.count = std::uint32_t(lines.size());
    fake.lines = std::move(lines);
    return fake;
}

}  // namespace

// 5200 x 1000 at the default limit of 2600 halves to 2600 x 500; the empty middle line still gets
// its own separator, giving two line feeds in a row.
TEST(RecognizeText, RunsTheStepsInOrderAndJoinsTheLines) {
    FakeRecognizer fake = with_lines({u"Hello", u"", u"world"});
    const RasterImage image = blank_raster(5200, 1000);
    Result<std::string> text = recognize_text_with(image, fake);
    ASSERT_TRUE(text) << one_line(text.error());
    EXPECT_EQ(*text, "Hello\n\nworld");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"create_engine", "max_image_dimension", "start", "wait",
                                                    "line_count", "line 0", "line 1", "line 2"}));
    EXPECT_EQ(fake.given, (OcrSize{2600, 500}));
    EXPECT_EQ(image.width, 5200u);  // the caller's picture is untouched
}

// With no readable limit the fallback of 2600 applies, so 5200 x 2000 becomes 2600 x 1000.
TEST(RecognizeText, UnreadableLimitMeans2600) {
    FakeRecognizer fake = with_lines({u"x"});
    fake.limit = std::nullopt;
    ASSERT_TRUE(recognize_text_with(blank_raster(5200, 2000), fake));
    EXPECT_EQ(fake.given, (OcrSize{2600, 1000}));
}

TEST(RecognizeText, ReadsATallPictureBandByBandAndKeepsEachLineOnce) {
    // 4 x 5,200 at 2,600: bands at rows 0, 2,400 and 4,800 (2,600, 2,600 and 400
    // rows), parting at rows 2,500 and 4,900. Every row's pixels hold its number,
    // so each band's picture shows which rows it got.
    RasterImage image = blank_raster(4, 5200);
    // Row y stores its low byte in red and its high byte in green, so each band picture can be
    // matched byte for byte against the source rows it should cover.
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.row(y) + x * 4;
            p[0] = std::uint8_t(y), p[1] = std::uint8_t(y >> 8), p[2] = 0, p[3] = 255;
        }
    // Boxes are in the band's own rows: top is relative to the band's top, not to the capture.
    const auto at = [](const char16_t* text, float top, float height) {
        return RecognizedLine{.text = text, .box = OcrBox{0, top, 4, height}};
    };
    FakeRecognizer fake;
    // Band 0's "two" spans capture rows 2440 to 2456, above the parting at 2500, so band 0 keeps
    // it and band 1, seeing it at 40, drops it; the cut "three" centres on 2595, below the
    // parting, so band 1's whole "three" (2590 to 2610) is kept instead.
    fake.band_lines = {
        {at(u"one", 100, 16), at(u"two", 2440, 16), at(u"three (cut)", 2590, 10)},
        // "two" again, whole; "three" whole; a line without words.
        {at(u"two", 40, 16), at(u"three", 190, 20), RecognizedLine{.text = u"boxless", .box = std::nullopt},
         at(u"four", 2480, 40)},
        // "four" again, centred on the parting row: it goes to the lower band.
        {at(u"four", 80, 40), at(u"five", 200, 16)},
    };
    Result<std::string> text = recognize_text_with(image, fake);
    ASSERT_TRUE(text) << one_line(text.error());
    EXPECT_EQ(*text, "one\ntwo\nthree\nboxless\nfour\nfive");
    ASSERT_EQ(fake.pictures.size(), 3u);
    // Expected top and height of each band picture; the last band holds only the 400 rows left.
    const std::uint32_t tops[] = {0, 2400, 4800};
    const std::uint32_t heights[] = {2600, 2600, 400};
    for (std::size_t i = 0; i < 3; ++i) {
        const RasterImage& picture = fake.pictures[i];
        ASSERT_EQ(picture.width, 4u) << i;
        ASSERT_EQ(picture.height, heights[i]) << i;
        // Each band picture must equal the source bytes from its top row on; the numbered rows
        // make any wrong offset visible.
        EXPECT_EQ(std::vector<std::uint8_t>(picture.pixels.begin(), picture.pixels.end()),
                  std::vector<std::uint8_t>(image.row(tops[i]), image.row(tops[i]) + picture.pixels.size()))
            << i;
    }
}

// The width is over the limit, so the picture is first halved to 600 x 1200; only then is that
// height banded, with a 200-row overlap, into pictures of 600, 600 and 400 rows.
TEST(RecognizeText, AWideTallPictureIsScaledToTheLimitThenBanded) {
    // 1,200 x 2,400 at 600: 600 x 1,200, in bands at rows 0, 400 and 800.
    FakeRecognizer fake;
    fake.limit = 600;
    // Only the last band reports a line; at band row 200 it sits at row 1000, below the parting at
    // 900 between the last two bands, so it is kept.
    fake.band_lines = {{}, {}, {RecognizedLine{.text = u"end", .box = OcrBox{0, 200, 5, 5}}}};
    Result<std::string> text = recognize_text_with(blank_raster(1200, 2400), fake);
    ASSERT_TRUE(text) << one_line(text.error());
    EXPECT_EQ(*text, "end");
    ASSERT_EQ(fake.pictures.size(), 3u);
    const std::uint32_t heights[] = {600, 600, 400};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fake.pictures[i].width, 600u) << i;
        EXPECT_EQ(fake.pictures[i].height, heights[i]) << i;
    }
}

TEST(RecognizeText, EachFailureKeepsItsCodeAndOnlyItsOwnContext) {
    struct Case {
        const char* name;
        void (*script)(FakeRecognizer&);
        std::string message;
        std::uint32_t code;  // 0: no platform code
    };
    const Case cases[] = {
        {"engine call fails", [](FakeRecognizer& f) { f.engine = fail(platform(0x80040154)); },
         "create OCR engine: failure (0x80040154)", 0x80040154},
        {"no engine", [](FakeRecognizer& f) { f.engine = false; },
         "create OCR engine: no recognition engine for the user's profile languages", 0},
        {"start fails", [](FakeRecognizer& f) { f.started = fail(platform(0x80070057)); }, "failure (0x80070057)",
         0x80070057},
        {"operation fails", [](FakeRecognizer& f) { f.waited = fail(platform(0x887A0005)); },
         "recognize: failure (0x887A0005)", 0x887A0005},
        {"lines unreadable", [](FakeRecognizer& f) { f.count = fail(platform(0x8000000E)); }, "failure (0x8000000E)",
         0x8000000E},
        // A line below the count that cannot be read is a failure, not the end.
        {"line unreadable",
         [](FakeRecognizer& f) {
             f.count = 3;
             f.lines = {u"kept", fail(platform(0x8000000B)), u"never"};
         },
         "failure (0x8000000B)", 0x8000000B},
        {"blank",
         [](FakeRecognizer& f) {
             // Lines holding only white space leave no text, an error with no platform code.
             f.count = 2, f.lines = {u" ", u"\t"};
         },
         "no text found in the capture", 0},
    };
    // Each case starts from a one-line script that would succeed and then changes just the step
    // under test.
    for (const Case& c : cases) {
        FakeRecognizer fake = with_lines({u"text"});
        c.script(fake);
        Result<std::string> text = recognize_text_with(blank_raster(10, 10), fake);
        ASSERT_FALSE(text) << c.name;
        EXPECT_EQ(one_line(text.error()), c.message) << c.name;
        EXPECT_EQ(text.error().code, c.code) << c.name;
    }
}

// With no engine only create_engine runs; with a failed wait the journal ends at "wait", so no
// line count or line is read afterwards.
TEST(RecognizeText, StopsAtTheFirstFailedStep) {
    FakeRecognizer fake = with_lines({u"text"});
    fake.engine = false;
    ASSERT_FALSE(recognize_text_with(blank_raster(4, 4), fake));
    EXPECT_EQ(fake.calls, std::vector<std::string>{"create_engine"});

    FakeRecognizer late = with_lines({u"text"});
    late.waited = fail(platform(0x80004004));
    ASSERT_FALSE(recognize_text_with(blank_raster(4, 4), late));
    EXPECT_EQ(late.calls.back(), "wait");
}

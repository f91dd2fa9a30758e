#include "core/ocr/recognizer.h"

#include "core/ocr/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Error platform(std::uint32_t code) {
    return make_platform_error(fmt::format("failure (0x{:08X})", code), ErrorCodeKind::HResult, code);
}

// A recogniser that answers from a script and journals its calls.
struct FakeRecognizer final : TextRecognizer {
    Result<bool> engine = true;
    std::optional<std::uint32_t> limit = 2600;
    Status started;
    Status waited;
    Result<std::uint32_t> count = 0;
    std::vector<Result<std::u16string>> lines;

    std::vector<std::string> calls;
    OcrSize given{};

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
        return started;
    }
    Status wait() override {
        calls.push_back("wait");
        return waited;
    }
    Result<std::uint32_t> line_count() override {
        calls.push_back("line_count");
        return count;
    }
    Result<std::u16string> line_text(std::uint32_t index) override {
        calls.push_back(fmt::format("line_text {}", index));
        return lines.at(index);
    }
};

FakeRecognizer with_lines(std::vector<Result<std::u16string>> lines) {
    FakeRecognizer fake;
    fake.count = std::uint32_t(lines.size());
    fake.lines = std::move(lines);
    return fake;
}

}  // namespace

TEST(RecognizeText, RunsTheStepsInOrderAndJoinsTheLines) {
    FakeRecognizer fake = with_lines({u"Hello", u"", u"world"});
    const RasterImage image = blank_raster(5200, 1000);
    Result<std::string> text = recognize_text_with(image, fake);
    ASSERT_TRUE(text) << one_line(text.error());
    EXPECT_EQ(*text, "Hello\n\nworld");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"create_engine", "max_image_dimension", "start", "wait",
                                                    "line_count", "line_text 0", "line_text 1", "line_text 2"}));
    EXPECT_EQ(fake.given, (OcrSize{2600, 500}));
    EXPECT_EQ(image.width, 5200u);  // the caller's picture is untouched
}

TEST(RecognizeText, UnreadableLimitMeans2600) {
    FakeRecognizer fake = with_lines({u"x"});
    fake.limit = std::nullopt;
    ASSERT_TRUE(recognize_text_with(blank_raster(2000, 5200), fake));
    EXPECT_EQ(fake.given, (OcrSize{1000, 2600}));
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
             f.count = 2, f.lines = {u" ", u"\t"};
         },
         "no text found in the capture", 0},
    };
    for (const Case& c : cases) {
        FakeRecognizer fake = with_lines({u"text"});
        c.script(fake);
        Result<std::string> text = recognize_text_with(blank_raster(10, 10), fake);
        ASSERT_FALSE(text) << c.name;
        EXPECT_EQ(one_line(text.error()), c.message) << c.name;
        EXPECT_EQ(text.error().code, c.code) << c.name;
    }
}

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

/*
 * Tests ocr_report, which turns recognised text into a "--- N chars ---" header, N being the UTF-8
 * byte count, followed by at most twelve lines. It also tests run_ocr, which calls find_window,
 * capture_window and recognize_text in that order and prints the report through print_line.
 * FakeOcrCommand records each call and printed line; failing cases swap one result for an error
 * and check that it comes back unchanged with nothing printed.
 */
#include "shell/main/ocr_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(OcrReport, CountsUtf8BytesAndSplitsAtLineFeeds) {
    struct Case {
        std::string text;
        Lines report;
    };
    // The count is bytes, CR included: "café — 😀" is 3+2+1+3+1+4 = 14. Lines split at LF, a CR
    // just before it is dropped, and no empty line follows a final LF.
    const Case cases[] = {
        {"one\ntwo", {"--- 7 chars ---", "one", "two"}},
        {"one\r\ntwo\r\n", {"--- 10 chars ---", "one", "two"}},   // no empty line after the last feed
        {"a\rb\n\nc\r", {"--- 7 chars ---", "a\rb", "", "c\r"}},  // only a CR before a LF goes
        {"caf\u00e9 \u2014 \U0001F600", {"--- 14 chars ---", "caf\u00e9 \u2014 \U0001F600"}},
        {"\n", {"--- 1 chars ---", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ocr_report(c.text), c.report) << c.text;
}

TEST(OcrReport, ShowsTheFirstTwelveLines) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
    const Lines report = ocr_report(text);
    ASSERT_EQ(report.size(), 13u);
    EXPECT_EQ(report[0], fmt::format("--- {} chars ---", text.size()));
    EXPECT_EQ(report[1], "line 1");
    EXPECT_EQ(report[12], "line 12");
}

namespace {

// The defaults make every step succeed: window 7, a 3x2 capture and two lines of text.
struct FakeOcrCommand {
    std::optional<WindowHandle> window = WindowHandle(7);
    Result<RasterImage> capture = blank_raster(3, 2);
    Result<std::string> text = std::string("hello\nworld\n");
    std::vector<std::string> calls;
    Lines lines;

    // Each service captures this, so the fake must outlive the services it hands out.
    OcrCommandServices services() {
        return {
            .find_window =
                [this](std::string_view title) {
                    calls.push_back(fmt::format("find {}", title));
                    return window;
                },
            .capture_window =
                [this](WindowHandle w) {
                    calls.push_back(fmt::format("capture {}", std::uintptr_t(w)));
                    return capture;
                },
            .recognize_text =
                [this](const RasterImage& image) {
                    calls.push_back(fmt::format("recognize {}x{}", image.width, image.height));
                    return text;
                },
            .print_line = [this](std::string_view line) { lines.emplace_back(line); },
        };
    }
};

}  // namespace

TEST(OcrCommand, RecognisesTheWindowAndPrintsTheReport) {
    FakeOcrCommand fake;
    // Only the first operand is used as the title; "ignored" reaches no service.
    const std::vector<std::string> operands = {"Notepad", "ignored"};
    ASSERT_TRUE(run_ocr(operands, fake.services()));
    EXPECT_EQ(fake.calls, (Lines{"find Notepad", "capture 7", "recognize 3x2"}));
    // 12 is the byte count of "hello\nworld\n", both line feeds included.
    EXPECT_EQ(fake.lines, (Lines{"--- 12 chars ---", "hello", "world"}));
}

TEST(OcrCommand, ErrorsComeBackUnchangedAndPrintNothing) {
    struct Case {
        std::vector<std::string> operands;
        void (*script)(FakeOcrCommand&);
        std::string message;
    };
    const Case cases[] = {
        {{"No \"such\""},
         [](FakeOcrCommand& f) { f.window = std::nullopt; },
         "no visible window matching \"No \\\"such\\\"\""},
        {{"t"},
         [](FakeOcrCommand& f) { f.capture = fail(make_error("capture window", make_error("lost"))); },
         "capture window: lost"},
        {{"t"},
         [](FakeOcrCommand& f) { f.text = fail("no text found in the capture"); },
         "no text found in the capture"},
        {{"t"},
         [](FakeOcrCommand& f) {
             // The engine error is nested in a context; one_line joins them with ": ".
             f.text = fail(make_error("create OCR engine", make_error("Class not registered (0x80040154)")));
         },
         "create OCR engine: Class not registered (0x80040154)"},
    };
    for (const Case& c : cases) {
        FakeOcrCommand fake;
        c.script(fake);
        Status run = run_ocr(c.operands, fake.services());
        ASSERT_FALSE(run) << c.message;
        EXPECT_EQ(one_line(run.error()), c.message);
        // Every failure must leave print_line uncalled, not print a partial report.
        EXPECT_TRUE(fake.lines.empty());
    }
}

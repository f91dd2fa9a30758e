// The recogniser's platform steps over fake Windows.Media.Ocr objects (Wine has
// neither the recogniser nor the bitmap classes, nor a DataWriter).
#include "core/ocr/winrt_recognizer_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/resample.h"
#include "support/fake_ocr_win.h"

namespace {

using Calls = std::vector<std::string>;

// Fills byte i with i * 13 + 5 (mod 256), so rows and channels differ and any reordering, padding
// or loss of the bytes handed to the engine shows.
RasterImage numbered_image(std::uint32_t width, std::uint32_t height) {
    RasterImage image = blank_raster(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 13 + 5);
    return image;
}

// A long page on white: lines 16 to 24 rows high every 37 rows, each in its own
// ink and of two words, which the pixel-reading engine reads as "line 1", ...
struct LongPage {
    RasterImage image;
    std::string text;
    std::size_t lines = 0;
};

LongPage long_page(std::uint32_t width, std::uint32_t height) {
    LongPage page{.image = blank_raster(width, height), .text = {}, .lines = 0};
    std::fill(page.image.pixels.begin(), page.image.pixels.end(), std::uint8_t(0xFF));
    for (std::uint32_t n = 1;; ++n) {
        const std::uint32_t top = 5 + 37 * (n - 1);
        const std::uint32_t bottom = top + 16 + (n % 3) * 4;
        if (bottom > height) break;
        // Two blocks of ink per line: x 20 to 220, and x 240 up to 300 + 40(n mod 5), so the lines
        // differ in width.
        const std::uint32_t words[][2] = {{20, 220}, {240, 300 + (n % 5) * 40}};
        for (std::uint32_t y = top; y < bottom; ++y)
            for (const auto& word : words)
                for (std::uint32_t x = word[0]; x < word[1]; ++x)
                    std::copy_n(ink_colour(n).begin(), 4, page.image.row(y) + x * 4);
        // The expected text joins "line n" with single line feeds, with no separator before the
        // first line.
        page.text += fmt::format("{}line {}", n == 1 ? "" : "\n", n);
        page.lines = n;
    }
    return page;
}

const Calls full_run = {
    "activate OcrEngine",
    "statics.TryCreateFromUserProfileLanguages",
    "statics.get_MaxImageDimension",
    "activate DataWriter",
    "writer.QI IDataWriter",
    "writer.WriteBytes",
    "writer.DetachBuffer",
    "activate SoftwareBitmap",
    "bitmap_statics.CreateCopyFromBuffer",
    "buffer.QI IBufferByteAccess",
    "buffer.get_Length",
    "buffer.Buffer",
    "engine.RecognizeAsync",
    "operation.put_Completed",
    "operation.Invoke",
    "operation.GetResults",
    "result.get_Lines",
    "lines.get_Size",
    "lines.GetAt 0",
    "line1.get_Text",
    "line1.get_Words",
    "line1.words.get_Size",
    "line1.words.GetAt 0",
    "line1.word1.get_BoundingRect",
    "line1.words.GetAt 1",
    "line1.word2.get_BoundingRect",
    "lines.GetAt 1",
    "line2.get_Text",
    "line2.get_Words",
    "line2.words.get_Size",
    "lines.GetAt 2",
    "line3.get_Text",
    "line3.get_Words",
    "line3.words.get_Size",
    "line3.words.GetAt 0",
    "line3.word1.get_BoundingRect",
    "line3.words.GetAt 1",
    "line3.word2.get_BoundingRect",
    "line3.words.GetAt 2",
    "line3.word3.get_BoundingRect",
};

}  // namespace

// The bitmap must be RGBA8 at the image's own 7 x 3 size and hold its exact bytes, written in one
// WriteBytes call per row; the lone surrogate in the third line comes out as U+FFFD.
TEST(OcrRecognizer, HandsTheRgbaBytesToTheEngineAndJoinsTheLines) {
    FakeOcrWorld world;
    world.set_lines({u"Hello, w\u00f6rld", u"", u"odd \xD800 unit"});
    const RasterImage image = numbered_image(7, 3);
    Result<std::string> text = recognize_text(image, world.hooks());
    ASSERT_TRUE(text) << one_line(text.error());
    EXPECT_EQ(*text, "Hello, w\u00f6rld\n\nodd \uFFFD unit");
    EXPECT_EQ(world.calls(), full_run);
    ASSERT_TRUE(world.bitmap_made);
    EXPECT_EQ(world.bitmap_made->format, wrt::bitmap_pixel_format_rgba8);
    EXPECT_EQ(world.bitmap_made->width, 7);
    EXPECT_EQ(world.bitmap_made->height, 3);
    EXPECT_EQ(world.bitmap_made->bytes, image.pixels);
    EXPECT_EQ(world.writer.write_calls, 3);  // one row at a time
    EXPECT_TRUE(world.recognised_our_bitmap);
    // The completion handler must be agile, since the completion may be delivered on another
    // thread.
    EXPECT_TRUE(world.handler_agile);
    EXPECT_EQ(world.unbalanced(), Calls{});
}

// 80 x 20 at a limit of 40 halves to 40 x 10. An unreadable limit falls back to 2600, so 5200 x 2
// becomes 2600 x 1. 30 x 30 at a limit of 30 is left unscaled.
TEST(OcrRecognizer, ScalesAWidthToTheEngineLimitOr2600) {
    struct Case {
        std::uint32_t width, height;
        UINT32 limit;
        bool limit_readable;
        INT32 expected_width, expected_height;
    };
    const Case cases[] = {
        {80, 20, 40, true, 40, 10},
        {5200, 2, 0, false, 2600, 1},
        {30, 30, 30, true, 30, 30},
    };
    for (const Case& c : cases) {
        FakeOcrWorld world;
        world.set_lines({u"x"});
        world.max_dimension = c.limit;
        // A failed limit query makes the recogniser use 2600, whatever max_dimension holds.
        if (!c.limit_readable) world.fail_step("statics.get_MaxImageDimension", E_FAIL);
        const RasterImage image = numbered_image(c.width, c.height);
        ASSERT_TRUE(recognize_text(image, world.hooks())) << c.width;
        ASSERT_TRUE(world.bitmap_made);
        EXPECT_EQ(world.bitmap_made->width, c.expected_width);
        EXPECT_EQ(world.bitmap_made->height, c.expected_height);
        // A scaled bitmap must hold exactly the Catmull-Rom resize of the image; an unscaled one
        // must hold the original bytes.
        const RasterImage expected =
            c.expected_width == INT32(c.width)
                ? image
                : resize_image(image, c.expected_width, c.expected_height, ResampleFilter::CatmullRom);
        EXPECT_EQ(world.bitmap_made->bytes, expected.pixels);
        EXPECT_EQ(world.unbalanced(), Calls{});
    }
}

// 20000 rows exceed both limits, so the page must be read in several full-width bands. read_pixels
// makes the fake engine find lines in the bitmap's own pixels, so a line crossing a band edge is
// seen cut in one band and whole in the next.
TEST(OcrRecognizer, ReadsALongCaptureWholeInBandsWithinTheLimit) {
    const LongPage page = long_page(1000, 20000);
    for (UINT32 limit : {2600u, 10000u}) {
        SCOPED_TRACE(limit);
        FakeOcrWorld world;
        world.read_pixels = true;
        world.max_dimension = limit;
        Result<std::string> text = recognize_text(page.image, world.hooks());
        ASSERT_TRUE(text) << one_line(text.error());
        // Every line once, in order, none lost at a band's edge.
        EXPECT_EQ(*text, page.text);
        // Read at full size, in several bitmaps, none over the limit.
        ASSERT_GT(world.bitmap_sizes.size(), 1u);
        for (const auto& [width, height] : world.bitmap_sizes) {
            EXPECT_EQ(width, 1000);
            EXPECT_LE(height, INT32(limit));
        }
        // The overlaps were read twice, cut lines included, and each kept once.
        EXPECT_GT(world.line_objects.size(), page.lines);
        EXPECT_EQ(world.unbalanced(), Calls{});
    }
}

// With Completion::Later the fake fires the completion from its own thread; the recogniser must
// wait for it and call GetResults right after. join ends that thread before the journal is
// inspected.
TEST(OcrRecognizer, WaitsForACompletionFromAnotherThread) {
    FakeOcrWorld world;
    world.set_lines({u"later", u"still"});
    world.completion = FakeOcrWorld::Completion::Later;
    Result<std::string> text = recognize_text(numbered_image(4, 4), world.hooks());
    world.join();
    ASSERT_TRUE(text) << one_line(text.error());
    EXPECT_EQ(*text, "later\nstill");
    EXPECT_TRUE(world.handler_agile);
    const Calls calls = world.calls();
    const auto put = std::find(calls.begin(), calls.end(), "operation.put_Completed");
    ASSERT_NE(put, calls.end());
    EXPECT_EQ(*(put + 1), "operation.Invoke (thread)");
    EXPECT_EQ(*(put + 2), "operation.GetResults");
    EXPECT_EQ(world.unbalanced(), Calls{});
}

// put_Completed fails, yet the fake still invokes the handler later from its thread. The error
// must carry only that step's code, with no context, and the invoke must do no harm.
TEST(OcrRecognizer, ALateInvokeAfterAFailedStartIsHarmless) {
    FakeOcrWorld world;
    world.set_lines({u"x"});
    world.completion = FakeOcrWorld::Completion::Later;
    world.invoke_after_failed_put = true;
    world.fail_step("operation.put_Completed", e_illegal_method_call);
    Result<std::string> text = recognize_text(numbered_image(4, 4), world.hooks());
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().code, std::uint32_t(e_illegal_method_call));
    EXPECT_EQ(text.error().chain.size(), 1u);
    world.join();  // Invoke runs now, on a handler only the operation still holds
    EXPECT_EQ(world.calls().back(), "operation.Invoke (thread)");
    // The operation's reference was the last: the handler ended with it.
    EXPECT_EQ(world.handler_refs_after_invoke, 0u);
    EXPECT_EQ(world.unbalanced(), Calls{});
}

TEST(OcrRecognizer, EachFailureKeepsItsCodeAndOnlyItsOwnContext) {
    struct Case {
        const char* step;  // fails with code, or gives nothing when code is S_OK
        HRESULT code;
        const char* context;  // nullptr: none
        HRESULT reported;     // the error's code (S_OK: not a platform error)
    };
    // Where a step succeeds with nothing but an object is needed, the run fails with E_POINTER.
    // The one exception is an engine creation that yields none, which is "no engine" with no
    // platform code.
    const Case cases[] = {
        {"activate OcrEngine", REGDB_E_CLASSNOTREG, "create OCR engine", REGDB_E_CLASSNOTREG},
        {"statics.TryCreateFromUserProfileLanguages", E_ACCESSDENIED, "create OCR engine", E_ACCESSDENIED},
        {"statics.TryCreateFromUserProfileLanguages", S_OK, "create OCR engine", S_OK},  // no engine
        {"activate DataWriter", REGDB_E_CLASSNOTREG, nullptr, REGDB_E_CLASSNOTREG},
        {"writer.QI IDataWriter", E_NOINTERFACE, nullptr, E_NOINTERFACE},
        {"writer.WriteBytes", E_OUTOFMEMORY, nullptr, E_OUTOFMEMORY},
        {"writer.DetachBuffer", E_FAIL, nullptr, E_FAIL},
        {"writer.DetachBuffer", S_OK, nullptr, E_POINTER},
        {"activate SoftwareBitmap", REGDB_E_CLASSNOTREG, nullptr, REGDB_E_CLASSNOTREG},
        {"bitmap_statics.CreateCopyFromBuffer", E_INVALIDARG, nullptr, E_INVALIDARG},
        {"engine.RecognizeAsync", E_INVALIDARG, nullptr, E_INVALIDARG},
        {"engine.RecognizeAsync", S_OK, nullptr, E_POINTER},
        {"operation.put_Completed", e_illegal_method_call, nullptr, e_illegal_method_call},
        {"operation.GetResults", E_UNEXPECTED, "recognize", E_UNEXPECTED},
        {"result.get_Lines", E_FAIL, nullptr, E_FAIL},
        {"lines.get_Size", E_FAIL, nullptr, E_FAIL},
        // A line below the count that cannot be read is a failure, never the end.
        {"lines.GetAt 1", e_bounds, nullptr, e_bounds},
        {"lines.GetAt 1", S_OK, nullptr, E_POINTER},
        {"line2.get_Text", E_OUTOFMEMORY, nullptr, E_OUTOFMEMORY},
        {"line2.get_Words", E_FAIL, nullptr, E_FAIL},
        {"line2.get_Words", S_OK, nullptr, E_POINTER},
        {"line2.words.get_Size", E_FAIL, nullptr, E_FAIL},
        {"line2.words.GetAt 0", e_bounds, nullptr, e_bounds},
        {"line2.words.GetAt 0", S_OK, nullptr, E_POINTER},
        {"line2.word1.get_BoundingRect", E_FAIL, nullptr, E_FAIL},
    };
    for (const Case& c : cases) {
        FakeOcrWorld world;
        world.set_lines({u"one", u"two", u"three"});
        // S_OK selects give_nothing; any other code makes the step fail with that code.
        if (c.code == S_OK) world.give_nothing(c.step);
        else world.fail_step(c.step, c.code);
        Result<std::string> text = recognize_text(numbered_image(5, 5), world.hooks());
        ASSERT_FALSE(text) << c.step;
        const Error& error = text.error();
        // Only engine creation and GetResults add a context; any other failure keeps a chain of
        // one.
        EXPECT_EQ(error.chain.size(), c.context ? 2u : 1u) << c.step << ": " << one_line(error);
        if (c.context) {
            EXPECT_EQ(error.outermost(), c.context) << c.step;
        }
        // S_OK here means the error is not a platform error, so its code is not checked.
        if (c.reported != S_OK) {
            EXPECT_EQ(error.code_kind, ErrorCodeKind::HResult) << c.step;
            EXPECT_EQ(error.code, std::uint32_t(c.reported)) << c.step;
        }
        EXPECT_EQ(world.unbalanced(), Calls{}) << c.step;
    }
}

// An error or a cancellation ends the run before GetResults, under the "recognize" context. A
// cancellation without an error code reports E_ABORT; one with a code keeps it. Each case runs
// with the completion both immediate and from another thread.
TEST(OcrRecognizer, AFailedOrCancelledOperationIsRecognizeWithItsCode) {
    struct Case {
        wrt::AsyncStatus outcome;
        HRESULT error_code;
        HRESULT reported;
    };
    const Case cases[] = {
        {wrt::AsyncStatus::error, HRESULT(0x887A0005), HRESULT(0x887A0005)},
        {wrt::AsyncStatus::canceled, S_OK, E_ABORT},
        {wrt::AsyncStatus::canceled, HRESULT(0x800704C7), HRESULT(0x800704C7)},
    };
    for (const Case& c : cases) {
        for (auto completion : {FakeOcrWorld::Completion::AtOnce, FakeOcrWorld::Completion::Later}) {
            FakeOcrWorld world;
            world.set_lines({u"never read"});
            world.outcome = c.outcome;
            world.error_code = c.error_code;
            world.completion = completion;
            Result<std::string> text = recognize_text(numbered_image(3, 3), world.hooks());
            world.join();
            ASSERT_FALSE(text);
            EXPECT_EQ(text.error().chain.size(), 2u);
            EXPECT_EQ(text.error().outermost(), "recognize");
            EXPECT_EQ(text.error().code, std::uint32_t(c.reported));
            const Calls calls = world.calls();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "operation.GetResults"), 0);
            EXPECT_EQ(world.unbalanced(), Calls{});
        }
    }
}

TEST(OcrRecognizer, BlankLinesAreNoTextFound) {
    FakeOcrWorld world;
    // U+3000 counts as white space like the ASCII space, so these three lines give the no-text
    // error.
    world.set_lines({u" ", u"\u3000", u""});
    Result<std::string> text = recognize_text(numbered_image(3, 3), world.hooks());
    ASSERT_FALSE(text);
    EXPECT_EQ(one_line(text.error()), "no text found in the capture");
    EXPECT_EQ(world.unbalanced(), Calls{});
}

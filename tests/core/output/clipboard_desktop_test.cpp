// The real clipboard, read back while this process runs.
#include "core/output/clipboard.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <windows.h>

#include <chrono>
#include <cstring>

#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/output/output.h"
#include "core/output/png.h"
#include "support/clipboard_holder_win.h"

namespace {

// Registering a name that is already registered returns the same format id, so this can be called
// each time the PNG format is needed.
UINT png_format() { return RegisterClipboardFormatW(L"PNG"); }

// Copies a format's whole global block, which may be larger than the data set, so callers compare
// only a prefix. Gives nullopt when the clipboard cannot be opened, the format is absent or the
// block cannot be locked.
std::optional<std::vector<std::uint8_t>> clipboard_bytes(UINT format) {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (HANDLE data = GetClipboardData(format); data != nullptr) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(data));
        if (p != nullptr) bytes.emplace(p, p + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

// Our formats in the order the clipboard offers them (formats the system adds by
// itself, such as CF_BITMAP from CF_DIB, are left out).
std::vector<UINT> offered_formats() {
    std::vector<UINT> formats;
    if (!OpenClipboard(nullptr)) return formats;
    // Enumeration starts from 0, and each call gives the format after the one passed, ending with
    // 0.
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f))
        if (f == CF_DIB || f == png_format() || f == CF_HDROP) formats.push_back(f);
    CloseClipboard();
    return formats;
}

// Writes UTF-16 text with one zero unit (two bytes) after it, inside
// with_new_clipboard_generation, as a user's own copy would, so it also makes older generations
// stale.
Status put_text(std::u16string_view text) {
    return with_new_clipboard_generation([&]() -> Status {
        if (!OpenClipboard(nullptr)) return fail(make_error("open clipboard", last_win32_error()));
        // EmptyClipboard makes this process the clipboard's owner before data is set.
        EmptyClipboard();
        std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), text.data(), text.size() * 2);
        Status set = set_clipboard_data(CF_UNICODETEXT, bytes);
        CloseClipboard();
        return set;
    });
}

std::u16string clipboard_text() {
    auto bytes = clipboard_bytes(CF_UNICODETEXT);
    if (!bytes || bytes->size() < 2) return u"<none>";
    std::u16string text(bytes->size() / 2, u'\0');
    std::memcpy(text.data(), bytes->data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

RasterImage sample_image() {
    RasterImage image = blank_raster(5, 2);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 11 + 3);
    image.pixels[3] = 0;  // a transparent pixel keeps its colour
    return image;
}

// Besides their order, the DIB and HDROP blocks must begin with what dib_block and hdrop_block
// build, and the PNG must decode to the exact pixels, the transparent one included.
TEST(Clipboard, ImageOffersDibPngAndFileInOrder) {
    const RasterImage image = sample_image();
    const std::u16string file = u"C:\\shots\\zandroval-x-\u00e9.png";
    ASSERT_TRUE(copy_image_to_clipboard(image, file));

    EXPECT_EQ(offered_formats(), (std::vector<UINT>{CF_DIB, png_format(), CF_HDROP}));
    const auto dib = clipboard_bytes(CF_DIB);
    ASSERT_TRUE(dib);
    const auto expected_dib = dib_block(image);
    ASSERT_TRUE(expected_dib);
    // The clipboard may return a larger block than was set, so only the expected prefix is
    // compared.
    ASSERT_GE(dib->size(), expected_dib->size());
    EXPECT_TRUE(std::equal(expected_dib->begin(), expected_dib->end(), dib->begin()));

    const auto png = clipboard_bytes(png_format());
    ASSERT_TRUE(png);
    int w = 0, h = 0, n = 0;
    stbi_uc* decoded = stbi_load_from_memory(png->data(), int(png->size()), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + w * h * 4), image.pixels);
    stbi_image_free(decoded);

    const auto drop = clipboard_bytes(CF_HDROP);
    ASSERT_TRUE(drop);
    const auto expected_drop = hdrop_block(file);
    ASSERT_GE(drop->size(), expected_drop.size());
    EXPECT_TRUE(std::equal(expected_drop.begin(), expected_drop.end(), drop->begin()));
}

// A PNG passed in is offered byte for byte rather than encoded again; with no file, no CF_HDROP is
// offered.
TEST(Clipboard, PreEncodedPngWithoutFile) {
    const RasterImage image = sample_image();
    const auto png = encode_png(image);
    ASSERT_TRUE(png);
    ASSERT_TRUE(copy_image_to_clipboard(image, *png, std::nullopt));
    EXPECT_EQ(offered_formats(), (std::vector<UINT>{CF_DIB, png_format()}));
    const auto offered = clipboard_bytes(png_format());
    ASSERT_TRUE(offered);
    EXPECT_TRUE(std::equal(png->begin(), png->end(), offered->begin()));
}

// The relative name must be joined to the working directory read just before the copy.
TEST(Clipboard, RelativeFileBecomesAbsolute) {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    ASSERT_TRUE(copy_file_to_clipboard(u"shot.png"));
    EXPECT_EQ(offered_formats(), (std::vector<UINT>{CF_HDROP}));
    const auto drop = clipboard_bytes(CF_HDROP);
    ASSERT_TRUE(drop);
    const auto expected = hdrop_block(join_path(to_u16(cwd), u"shot.png"));
    ASSERT_GE(drop->size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), drop->begin()));
}

TEST(Clipboard, TextRoundTrip) {
    ASSERT_TRUE(put_text(u"recognised \u00e9 text"));
    EXPECT_EQ(clipboard_text(), u"recognised \u00e9 text");
}

// The copy keeps retrying to open a held clipboard for about a second. A 300 ms hold is outlasted;
// a permanent hold makes it fail after at least 900 ms with the Win32 ERROR_ACCESS_DENIED under
// "open clipboard", leaving the earlier text in place.
TEST(Clipboard, HeldByAnotherProgramIsWaitedForUpToASecond) {
    struct Case {
        const char* what;
        std::optional<std::chrono::milliseconds> hold;  // none: held for good
        bool copied;
    };
    const Case cases[] = {
        {"released after 300 ms: the copy waits and succeeds", std::chrono::milliseconds(300), true},
        {"held for good: the copy gives up", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from known text, so a failed copy can be shown to have left it
        // unchanged.
        ASSERT_TRUE(put_text(u"before"));
        Status copied;
        std::chrono::steady_clock::duration waited{};
        bool released_before_the_copy_returned = false;
        {
            ClipboardHolder holder(c.hold);
            ASSERT_TRUE(holder.held());
            const auto start = std::chrono::steady_clock::now();
            copied = copy_image_to_clipboard(sample_image(), std::nullopt);
            waited = std::chrono::steady_clock::now() - start;
            // Read while the holder still exists, so it tells whether the hold ended before the
            // copy returned.
            released_before_the_copy_returned = holder.released();
        }
        if (c.copied) {
            ASSERT_TRUE(copied) << one_line(copied.error());
            EXPECT_TRUE(released_before_the_copy_returned);
            EXPECT_EQ(offered_formats(), (std::vector<UINT>{CF_DIB, png_format()}));
        } else {
            ASSERT_FALSE(copied);
            EXPECT_FALSE(released_before_the_copy_returned);
            EXPECT_GE(waited, std::chrono::milliseconds(900));
            EXPECT_EQ(copied.error().outermost(), "open clipboard");
            EXPECT_EQ(copied.error().code_kind, ErrorCodeKind::Win32);
            EXPECT_EQ(copied.error().code, std::uint32_t(ERROR_ACCESS_DENIED));
            EXPECT_EQ(copied.error().chain.size(), 2u) << one_line(copied.error());
            EXPECT_EQ(clipboard_text(), u"before");
        }
    }
}

// Without OpenClipboard, set_clipboard_data must fail under its own context, on top of the system
// error.
TEST(Clipboard, SetDataOnAClosedClipboardFails) {
    const std::vector<std::uint8_t> bytes = {'x', 0, 0, 0};
    const auto set = set_clipboard_data(CF_UNICODETEXT, bytes);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().outermost(), "SetClipboardData");
    EXPECT_EQ(set.error().chain.size(), 2u) << one_line(set.error());
}

// The size check fails before any clipboard call and before any pixel is read, so the earlier text
// survives.
TEST(Clipboard, UnrepresentableDibFailsBeforeTheClipboardIsTouched) {
    ASSERT_TRUE(put_text(u"kept"));
    RasterImage huge;  // only the sizes are read before the check fails
    huge.width = 40000;
    huge.height = 40000;
    const auto copied = copy_image_to_clipboard(huge, std::nullopt);
    ASSERT_FALSE(copied);
    EXPECT_EQ(one_line(copied.error()), "image too large for the clipboard: 40000x40000");
    EXPECT_EQ(clipboard_text(), u"kept");
}

// A generation taken before a later write, here put_text, is stale: copy_image_if_current then
// succeeds with false and writes nothing. A generation taken after the last write copies and
// returns true.
TEST(Clipboard, LateBackgroundCopyDoesNotOverwriteANewerWrite) {
    const std::uint64_t job = take_clipboard_generation();  // an auto-copy starts
    ASSERT_TRUE(put_text(u"newer"));                        // the user copies meanwhile
    const auto late = copy_image_if_current(job, sample_image(), {}, std::nullopt);
    ASSERT_TRUE(late);
    EXPECT_FALSE(*late);
    EXPECT_EQ(clipboard_text(), u"newer");

    const std::uint64_t current = take_clipboard_generation();
    const auto on_time = copy_image_if_current(current, sample_image(), {}, std::nullopt);
    ASSERT_TRUE(on_time);
    EXPECT_TRUE(*on_time);
    EXPECT_EQ(offered_formats(), (std::vector<UINT>{CF_DIB, png_format()}));
}

}  // namespace

// copy_image_text on the real clipboard: the system's recogniser (absent under
// Wine) and the fake one.
#include "core/ocr/ocr.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "core/ocr/winrt_recognizer_win.h"
#include "support/clipboard_holder_win.h"
#include "support/desktop_win.h"
#include "support/fake_ocr_win.h"

namespace {

// Registering the same name gives the same format id every time, so fill_clipboard and
// mark_present refer to the same format.
const wchar_t mark_format_name[] = L"Zandroval OCR test mark";

// The clipboard's Unicode text, if any.
std::optional<std::wstring> clipboard_text() {
    // nullopt means the clipboard could not be opened or held no Unicode text.
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const SIZE_T bytes = GlobalSize(data);
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            // GlobalSize counts the whole block, so the string keeps the terminating zero unit.
            // That is why expectations such as std::wstring(L"before", 7) include it.
            text = std::wstring(units, bytes / 2);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Needs the clipboard already open. No result here is checked, and the block is handed to
// SetClipboardData.
void put(UINT format, const void* bytes, SIZE_T size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    SetClipboardData(format, memory);
}

// Text and a private format of our own, as another program would leave them.
void fill_clipboard(const std::wstring& text) {
    // Emptying first makes the text and the mark the only formats. The size counts the zero unit:
    // "before" takes (6 + 1) * 2 = 14 bytes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * 2);
    const char mark[] = "mark";
    put(RegisterClipboardFormatW(mark_format_name), mark, sizeof mark);
    CloseClipboard();
}

// A copy that replaces the clipboard removes the mark, while one that fails leaves it, so its
// presence tells which happened.
bool mark_present() { return IsClipboardFormatAvailable(RegisterClipboardFormatW(mark_format_name)); }

struct Apartment {
    // Initialises COM as single-threaded on this thread for the object's lifetime, and
    // uninitialises it on destruction.
    Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Apartment() { CoUninitialize(); }
};

}  // namespace

TEST(CopyImageText, WithoutTheSystemRecogniserFailsAndLeavesTheClipboard) {
    Apartment sta;  // as on the program's main thread
    fill_clipboard(L"before");
    // With no hooks the system's recogniser is used. The test expects failure at creating the
    // engine with an HRESULT, and the clipboard keeps both the old text and the mark.
    Status copied = copy_image_text(blank_raster(40, 20));
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().outermost(), "create OCR engine");
    EXPECT_EQ(copied.error().code_kind, ErrorCodeKind::HResult);
    EXPECT_EQ(copied.error().code, 0x80040154u) << one_line(copied.error());
    EXPECT_EQ(clipboard_text(), std::wstring(L"before", 7));
    EXPECT_TRUE(mark_present());
}

TEST(CopyImageText, PutsTheTextAloneOnTheClipboard) {
    FakeOcrWorld world;
    world.set_lines({u"first line", u"caf\u00e9 \U0001F600"});
    fill_clipboard(L"before");
    ASSERT_TRUE(copy_image_text(blank_raster(8, 8), world.hooks()));
    // The units, the lines parted by CR-LF, and one zero unit.
    EXPECT_EQ(clipboard_text(), std::wstring(L"first line\r\ncaf\u00e9 \U0001F600", 20));
    EXPECT_FALSE(mark_present());
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(CopyImageText, PastesAsLinesIntoAMultiLineEditControl) {
    FakeOcrWorld world;
    world.set_lines({u"first line", u"second line", u"third line"});
    // The clipboard is not filled first, so the paste reads only what copy_image_text put there.
    ASSERT_TRUE(copy_image_text(blank_raster(8, 8), world.hooks()));
    // A classic multi-line edit control, as older programs and dialogs have: it
    // breaks lines at CR-LF only.
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_BORDER | WS_VISIBLE | ES_MULTILINE, 100, 100, 420, 160,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
    const wchar_t* expected[] = {L"first line", L"second line", L"third line"};
    for (int i = 0; i < 3; ++i) {
        wchar_t line[64] = {};
        line[0] = WORD(std::size(line) - 1);  // EM_GETLINE reads the room from the first unit
        const LRESULT units = SendMessageW(edit, EM_GETLINE, WPARAM(i), LPARAM(line));
        EXPECT_EQ(std::wstring(line, std::size_t(units)), expected[i]) << i;
    }
    UpdateWindow(edit);
    // Dispatching the queued messages lets the edit control paint before its screenshot is taken.
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
    EXPECT_TRUE(save_screenshot_of("ocr-pasted-into-edit.png", edit));
    DestroyWindow(edit);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(CopyImageText, BlankTextLeavesTheClipboard) {
    FakeOcrWorld world;
    // Lines of only spaces or tabs count as no text: the copy fails and the clipboard is left as
    // it was.
    world.set_lines({u"  ", u"\t"});
    fill_clipboard(L"before");
    Status copied = copy_image_text(blank_raster(8, 8), world.hooks());
    ASSERT_FALSE(copied);
    EXPECT_EQ(one_line(copied.error()), "no text found in the capture");
    EXPECT_EQ(clipboard_text(), std::wstring(L"before", 7));
    EXPECT_TRUE(mark_present());
}

TEST(CopyImageText, WaitsForAClipboardThatAnotherProgramHoldsForAMoment) {
    FakeOcrWorld world;
    world.set_lines({u"held text"});
    for (bool held_for_good : {false, true}) {
        SCOPED_TRACE(held_for_good ? "held for good" : "held for 300 ms");
        fill_clipboard(L"before");
        Status copied;
        {
            // A holder given 300 ms releases the clipboard after that time, while nullopt keeps it
            // held until the holder is destroyed at the closing brace, before any check.
            ClipboardHolder holder(held_for_good ? std::nullopt : std::optional(std::chrono::milliseconds(300)));
            ASSERT_TRUE(holder.held());
            copied = copy_image_text(blank_raster(8, 8), world.hooks());
        }
        if (!held_for_good) {
            ASSERT_TRUE(copied) << one_line(copied.error());
            // Ten units: nine letters and the zero unit. Success here means copy_image_text waited
            // for the holder to let go.
            EXPECT_EQ(clipboard_text(), std::wstring(L"held text", 10));
            EXPECT_FALSE(mark_present());
        } else {
            ASSERT_FALSE(copied);
            EXPECT_EQ(copied.error().outermost(), "open clipboard");
            // When the clipboard is never released, the error is the open step with
            // ERROR_ACCESS_DENIED, and the old contents stay.
            EXPECT_EQ(copied.error().code, std::uint32_t(ERROR_ACCESS_DENIED));
            EXPECT_EQ(clipboard_text(), std::wstring(L"before", 7));
            EXPECT_TRUE(mark_present());
        }
    }
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

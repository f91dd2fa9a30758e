/*
 * Defines the public entry points over the system hooks. The hook-taking copy_image_text
 * recognises first, then stores the text as the only clipboard format, and prints its report line
 * only after the store has succeeded.
 */
#include "core/ocr/ocr.h"

#include <windows.h>

#include "core/base/diag.h"
#include "core/ocr/text.h"
#include "core/ocr/winrt_recognizer_win.h"
#include "core/output/clipboard.h"

Status copy_image_text(const RasterImage& image, const OcrHooks& hooks) {
    Result<std::string> text = recognize_text(image, hooks);
    if (!text) return fail(text.error());
    // The bytes are built before the clipboard is opened, so the clipboard is held only for
    // emptying and storing.
    const std::vector<std::uint8_t> block = unicode_text_block(*text);
    Status stored = with_new_clipboard_generation([&]() -> Status {
        if (Status opened = open_clipboard(); !opened) return opened;
        EmptyClipboard();  // a failure is ignored
        Status set = set_clipboard_data(clipboard_format_unicode_text, block);
        CloseClipboard();  // a failure is ignored
        return set;
    });
    // A failed store returns here, so nothing is printed.
    if (!stored) return stored;
    write_stderr_line(ocr_copied_line(*text));
    return {};
}

Result<std::string> recognize_text(const RasterImage& image) { return recognize_text(image, real_ocr_hooks()); }

Status copy_image_text(const RasterImage& image) { return copy_image_text(image, real_ocr_hooks()); }

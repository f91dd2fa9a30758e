#include "core/output/clipboard.h"

#include <windows.h>

#include <cstring>

#include "core/base/winapi.h"
#include "core/output/output.h"
#include "core/output/png.h"

namespace {

// Closes the clipboard when the copy ends, on every path after a successful open.
struct OpenClipboardScope {
    ~OpenClipboardScope() { CloseClipboard(); }  // a failure to close is ignored
};

Status open_clipboard() {
    if (!OpenClipboard(nullptr)) return fail(make_error("open clipboard", last_win32_error()));
    return {};
}

// The formats of one image copy, built before the clipboard is opened (and before
// the write lock is taken, so the lock is held only for the clipboard calls).
struct PreparedImage {
    std::vector<std::uint8_t> dib;
    std::vector<std::uint8_t> encoded;  // the PNG, when it was not given
    std::span<const std::uint8_t> png;
    std::optional<std::vector<std::uint8_t>> drop;
};

Result<PreparedImage> prepare_image(const RasterImage& image, std::span<const std::uint8_t> png,
                                    const std::optional<std::u16string>& file) {
    PreparedImage prepared;
    auto dib = dib_block(image);
    if (!dib) return std::unexpected(std::move(dib).error());
    prepared.dib = std::move(*dib);
    prepared.png = png;
    if (png.empty()) {
        auto made = encode_png(image);
        if (!made) return std::unexpected(std::move(made).error().context("encode png"));
        prepared.encoded = std::move(*made);
        prepared.png = prepared.encoded;
    }
    if (file) prepared.drop = hdrop_block(absolute_path(*file));
    return prepared;
}

// CF_DIB, then "PNG", then the file drop; only CF_DIB can fail the copy.
Status put_image(const PreparedImage& prepared) {
    if (auto opened = open_clipboard(); !opened) return opened;
    OpenClipboardScope scope;
    EmptyClipboard();  // a failure is ignored
    if (auto set = set_clipboard_data(clipboard_format_dib, prepared.dib); !set) return set;
    if (const UINT png_format = RegisterClipboardFormatW(L"PNG"); png_format != 0)
        (void)set_clipboard_data(png_format, prepared.png);
    if (prepared.drop) (void)set_clipboard_data(clipboard_format_hdrop, *prepared.drop);
    return {};
}

Status copy_file_now(const std::u16string& file) {
    const std::vector<std::uint8_t> drop = hdrop_block(absolute_path(file));
    if (auto opened = open_clipboard(); !opened) return opened;
    OpenClipboardScope scope;
    EmptyClipboard();
    return set_clipboard_data(clipboard_format_hdrop, drop);
}

}  // namespace

Status set_clipboard_data(std::uint32_t format, std::span<const std::uint8_t> bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (memory == nullptr) return fail(last_win32_error());
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        Error error = last_win32_error();
        GlobalFree(memory);
        return fail(std::move(error));
    }
    if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(memory);  // its result is ignored
    if (SetClipboardData(format, memory) == nullptr) {
        Error error = last_win32_error();
        // The system took nothing: the block is still ours to free.
        GlobalFree(memory);
        return fail(make_error("SetClipboardData", std::move(error)));
    }
    return {};  // the system owns the block now
}

Status copy_image_to_clipboard(const RasterImage& image, const std::optional<std::u16string>& file) {
    return copy_image_to_clipboard(image, {}, file);
}

Status copy_image_to_clipboard(const RasterImage& image, std::span<const std::uint8_t> png,
                               const std::optional<std::u16string>& file) {
    auto prepared = prepare_image(image, png, file);
    if (!prepared) return std::unexpected(std::move(prepared).error());
    return with_new_clipboard_generation([&] { return put_image(*prepared); });
}

Status copy_file_to_clipboard(const std::u16string& file) {
    return with_new_clipboard_generation([&] { return copy_file_now(file); });
}

Result<bool> copy_image_if_current(std::uint64_t generation, const RasterImage& image,
                                   std::span<const std::uint8_t> png, const std::optional<std::u16string>& file) {
    auto prepared = prepare_image(image, png, file);
    if (!prepared) return std::unexpected(std::move(prepared).error());
    return with_clipboard_generation(generation, [&] { return put_image(*prepared); });
}

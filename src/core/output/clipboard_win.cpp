#include "core/output/clipboard.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "core/base/clock.h"
#include "core/base/winapi.h"
#include "core/output/clipboard_retry.h"
#include "core/output/output.h"
#include "core/output/png.h"

namespace {

// Closes the clipboard when the copy ends, on every path after a successful open.
struct OpenClipboardScope {
    ~OpenClipboardScope() { CloseClipboard(); }  // a failure to close is ignored
};

// A movable global memory block for the clipboard; freed unless the system took it.
class GlobalBlock {
public:
    GlobalBlock() = default;
    explicit GlobalBlock(HGLOBAL memory) : memory_(memory) {}
    GlobalBlock(GlobalBlock&& other) noexcept : memory_(std::exchange(other.memory_, nullptr)) {}
    GlobalBlock& operator=(GlobalBlock&& other) noexcept {
        std::swap(memory_, other.memory_);
        return *this;
    }
    ~GlobalBlock() {
        if (memory_ != nullptr) GlobalFree(memory_);
    }
    HGLOBAL get() const { return memory_; }
    HGLOBAL release() { return std::exchange(memory_, nullptr); }

private:
    HGLOBAL memory_ = nullptr;
};

// Allocates a block of size bytes and lets fill write all of them.
Result<GlobalBlock> global_block(std::size_t size, const std::function<void(std::span<std::uint8_t>)>& fill) {
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (block.get() == nullptr) return fail(last_win32_error());
    void* target = GlobalLock(block.get());
    if (target == nullptr) return fail(last_win32_error());
    fill(std::span<std::uint8_t>(static_cast<std::uint8_t*>(target), size));
    GlobalUnlock(block.get());  // its result is ignored
    return block;
}

// Hands a block to the open clipboard; on failure the block is still ours to free.
Status set_clipboard_block(std::uint32_t format, GlobalBlock block) {
    if (SetClipboardData(format, block.get()) == nullptr)
        return fail(make_error("SetClipboardData", last_win32_error()));
    block.release();  // the system owns it now
    return {};
}

// The formats of one image copy, built before the clipboard is opened (and before
// the write lock is taken, so the lock is held only for the clipboard calls). The
// DIB is written straight into its clipboard block, with no copy in between.
struct PreparedImage {
    GlobalBlock dib;
    std::vector<std::uint8_t> encoded;  // the PNG, when it was not given
    std::span<const std::uint8_t> png;
    std::optional<std::vector<std::uint8_t>> drop;
};

Result<PreparedImage> prepare_image(const RasterImage& image, std::span<const std::uint8_t> png,
                                    const std::optional<std::u16string>& file) {
    PreparedImage prepared;
    Result<std::size_t> size = dib_block_size(image);
    if (!size) return std::unexpected(std::move(size).error());
    auto dib = global_block(*size, [&](std::span<std::uint8_t> out) { write_dib_block(image, out); });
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
Status put_image(PreparedImage& prepared) {
    if (auto opened = open_clipboard(); !opened) return opened;
    OpenClipboardScope scope;
    EmptyClipboard();  // a failure is ignored
    if (auto set = set_clipboard_block(clipboard_format_dib, std::move(prepared.dib)); !set) return set;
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

Status open_clipboard() {
    const ClipboardRetryTiming timing{
        .now = monotonic_now,
        .sleep = [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); },
    };
    Status opened = open_clipboard_retrying(
        []() -> Status {
            if (!OpenClipboard(nullptr)) return fail(last_win32_error());
            return {};
        },
        timing);
    if (!opened) return fail(make_error("open clipboard", std::move(opened).error()));
    return {};
}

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

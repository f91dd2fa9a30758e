/*
 * Builds the byte blocks that the clipboard formats carry and keeps the process-wide order of
 * clipboard writes. dib_block_size checks the size of a 24-bit bottom-up DIB, write_dib_block
 * fills caller-owned memory of exactly that size, and dib_block joins the two into a vector;
 * hdrop_block lays out a list naming one file. One shared mutex and counter back the generation
 * calls: take_clipboard_generation hands out a number, with_new_clipboard_generation raises it
 * before writing, and with_clipboard_generation writes only when no newer number was taken.
 */
#include "core/output/clipboard.h"

#include <cstring>
#include <mutex>

#include "core/base/bands.h"

namespace {

// Little-endian stores, as the DIB header and the file-drop block need; put_u32(p, 40) writes 28
// 00 00 00.
void put_u16(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8); }
void put_u32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Orders clipboard writes of the whole process; see the header.
struct ClipboardOrder {
    std::mutex mutex;
    std::uint64_t generation = 0;  // guarded by mutex
};

// A function-local static, built once on first use, so all three generation calls share one mutex
// and one counter.
ClipboardOrder& clipboard_order() {
    static ClipboardOrder order;
    return order;
}

}  // namespace

Result<std::size_t> dib_block_size(const RasterImage& image) {
    // In 64 bits: a huge picture must fail here, not wrap the 32-bit header fields.
    const std::uint64_t row_size = (std::uint64_t(image.width) * 3 + 3) / 4 * 4;
    const std::uint64_t image_size = row_size * image.height;
    // Width and height stay within the signed 32-bit header fields, and 40 + image_size must fit
    // the 32-bit size limit.
    if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu || image_size > 0xFFFFFFFFu - 40)
        return fail(fmt::format("image too large for the clipboard: {}x{}", image.width, image.height));
    return std::size_t(40 + image_size);
}

void write_dib_block(const RasterImage& image, std::span<std::uint8_t> out) {
    // Same row size as dib_block_size; out must hold 40 + row_size * height bytes.
    const std::size_t row_size = (std::size_t(image.width) * 3 + 3) / 4 * 4;
    std::uint8_t* header = out.data();
    std::memset(header, 0, 40);
    put_u32(header + 0, 40);
    put_u32(header + 4, image.width);
    put_u32(header + 8, image.height);  // positive: rows bottom-up
    put_u16(header + 12, 1);
    put_u16(header + 14, 24);
    put_u32(header + 16, 0);  // BI_RGB
    // biSizeImage; dib_block_size has already bounded this product below 2^32.
    put_u32(header + 20, std::uint32_t(row_size * image.height));
    // Alpha is dropped: the colour bytes are kept as they are, not blended.
    for_each_band(image.height, image.width, [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            // Rows are flipped, so output row y takes source row height-1-y; with height 3, output
            // row 0 takes row 2.
            const std::uint8_t* src = image.row(std::uint32_t(image.height - 1 - y));
            // Each band writes only rows y0..y1, so the threads touch disjoint parts of out.
            std::uint8_t* dst = out.data() + 40 + y * row_size;
            for (std::uint32_t x = 0; x < image.width; ++x, src += 4, dst += 3) {
                // The first three bytes of each 4-byte source pixel are written in reverse order,
                // and the fourth is skipped.
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            // The row's padding, up to a multiple of 4.
            std::memset(dst, 0, row_size - std::size_t(image.width) * 3);
        }
    });
}

Result<std::vector<std::uint8_t>> dib_block(const RasterImage& image) {
    Result<std::size_t> size = dib_block_size(image);
    if (!size) return std::unexpected(std::move(size).error());
    std::vector<std::uint8_t> block(*size);
    write_dib_block(image, block);
    return block;
}

// 20-byte header, 2 bytes per UTF-16 unit, then 4 zero bytes; a 3-unit path gives 30 bytes.
std::vector<std::uint8_t> hdrop_block(std::u16string_view path) {
    std::vector<std::uint8_t> block(24 + 2 * path.size(), 0);
    put_u32(block.data() + 0, 20);  // pFiles: the list follows the header
    put_u32(block.data() + 16, 1);  // fWide
    // The units start right after the header, at 20 + 2i; the four trailing bytes keep the
    // vector's zeros.
    for (std::size_t i = 0; i < path.size(); ++i) put_u16(block.data() + 20 + 2 * i, path[i]);
    return block;
}

std::uint64_t take_clipboard_generation() {
    ClipboardOrder& order = clipboard_order();
    std::lock_guard lock(order.mutex);
    // Pre-increment, so the first number handed out is 1 and the starting 0 is never returned.
    return ++order.generation;
}

Status with_new_clipboard_generation(const std::function<Status()>& write) {
    ClipboardOrder& order = clipboard_order();
    std::lock_guard lock(order.mutex);
    // Raised before write, so every job holding an older number finds it stale from now on.
    ++order.generation;
    return write();
}

Result<bool> with_clipboard_generation(std::uint64_t generation, const std::function<Status()>& write) {
    ClipboardOrder& order = clipboard_order();
    std::lock_guard lock(order.mutex);
    // The lock spans both the check and write, so no other write can slip in between them.
    if (order.generation != generation) return false;
    if (auto status = write(); !status) return std::unexpected(std::move(status).error());
    return true;
}

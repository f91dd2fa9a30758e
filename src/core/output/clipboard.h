#pragma once
// The clipboard: an image as CF_DIB, the registered "PNG" format and optionally a
// file drop (CF_HDROP); a file alone as a file drop; raw data for other formats.
//
// Ordering of writes. One process-wide mutex and a generation counter keep a late
// background copy from overwriting a newer clipboard:
// - every clipboard write made by the main thread takes a new generation under the
//   mutex (copy_image_to_clipboard and copy_file_to_clipboard do so themselves;
//   code that opens the clipboard itself runs inside with_new_clipboard_generation);
// - a background job (auto-copy) calls take_clipboard_generation when it starts,
//   before its thread runs, and later copies with copy_image_if_current, which holds
//   the mutex across the check and the copy and copies only while the generation is
//   still the job's own.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"

inline constexpr std::uint32_t clipboard_format_dib = 8;            // CF_DIB
inline constexpr std::uint32_t clipboard_format_hdrop = 15;         // CF_HDROP
inline constexpr std::uint32_t clipboard_format_unicode_text = 13;  // CF_UNICODETEXT

// --- Portable: byte layouts ---

// BITMAPINFOHEADER (40 bytes, 24 bits, positive height) and the rows bottom-up as
// blue, green, red (alpha dropped), each row zero-padded to a multiple of 4. Fails
// when the block's size does not fit the header's 32-bit fields.
Result<std::vector<std::uint8_t>> dib_block(const RasterImage& image);
// The block's size in bytes (40 + row size x height); the same failure as dib_block.
Result<std::size_t> dib_block_size(const RasterImage& image);
// Writes the block into out, which holds exactly dib_block_size bytes (memory the
// caller owns, such as the clipboard's own block): every byte is written, the rows
// in bands on the program's threads.
void write_dib_block(const RasterImage& image, std::span<std::uint8_t> out);
// DROPFILES for one file (pFiles 20, fWide 1), the path's UTF-16 units, then four
// zero bytes (the path's terminator and the end of the list).
std::vector<std::uint8_t> hdrop_block(std::u16string_view path);

// --- Portable: generations ---

// A new generation for a background copy job.
std::uint64_t take_clipboard_generation();
// Runs write under the clipboard mutex after taking a new generation.
Status with_new_clipboard_generation(const std::function<Status()>& write);
// Runs write under the mutex only while generation is the latest one: true when it
// ran and succeeded, false when it was skipped; write's error otherwise.
Result<bool> with_clipboard_generation(std::uint64_t generation, const std::function<Status()>& write);

// --- Windows ---

// OpenClipboard with no owner window. While another program holds the clipboard
// (access denied) it is tried again about every 25 ms for up to one second (see
// clipboard_retry.h); then, or at once for any other failure, the error "open
// clipboard" over the platform error. The caller closes the clipboard.
//
// The wait blocks the calling thread, inside the clipboard-order mutex when the
// caller holds it, and on the main thread without pumping messages: other copies
// and the program's windows may wait up to that second.
Status open_clipboard();

// Puts bytes on the already opened clipboard in a format; the memory block is freed
// when the clipboard refuses it. Error "SetClipboardData" over the platform error.
Status set_clipboard_data(std::uint32_t format, std::span<const std::uint8_t> bytes);

// Main-thread copies (each takes a new generation). The image: CF_DIB, then "PNG",
// then, with a file, CF_HDROP; only CF_DIB can fail the copy. Both image formats are
// built before the clipboard is opened ("encode png" on an encoder failure); "open
// clipboard" when it cannot be opened; the clipboard is closed on every path.
Status copy_image_to_clipboard(const RasterImage& image, const std::optional<std::u16string>& file);
// The same with the PNG bytes already made by encode_png for this image.
Status copy_image_to_clipboard(const RasterImage& image, std::span<const std::uint8_t> png,
                               const std::optional<std::u16string>& file);
// A file drop of one file (its absolute path).
Status copy_file_to_clipboard(const std::u16string& file);

// Background copy: copies as copy_image_to_clipboard (png may be empty: it is then
// encoded here) only while generation is still current. False when skipped.
Result<bool> copy_image_if_current(std::uint64_t generation, const RasterImage& image,
                                   std::span<const std::uint8_t> png, const std::optional<std::u16string>& file);

/*
 * Assembles a complete PNG in one buffer from row bands that png_band deflates in parallel. encode
 * plans and encodes the bands, joins their Adler-32 sums into the sum of the whole zlib stream,
 * appends it to the last band, and writes signature, IHDR, the IDAT chunks and IEND. The output
 * size is computed first, so the buffer is reserved once. Any band's flush ends on a byte
 * boundary, so the payloads join into a single stream. encode_png checks the sides and the buffer
 * length before encoding and turns allocation failure in encode into an error.
 */
#include "core/output/png.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/output/png_band.h"

namespace {

constexpr std::uint8_t png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Big-endian, as PNG chunk lengths, sizes and checksums need, unlike the little-endian clipboard
// blocks.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t bytes[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk is a 4-byte length, the 4-byte type, the data and a CRC that the caller computed over
// type and data.
void append_chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size,
                  std::uint32_t crc) {
    put_u32(out, std::uint32_t(size));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_u32(out, crc);
}

Result<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                         PngCompression compression) {
    std::vector<PngBand> bands = plan_png_bands(width, height);
    encode_png_bands(bands, rgba, width, compression);

    // Signature 8, IHDR 12 + 13 data bytes, IEND 12.
    std::size_t total = 8 + 25 + 12;
    // 1 is the Adler-32 of empty input, the start for combining.
    uLong adler = 1;
    for (const PngBand& band : bands) {
        // Any band's deflate failure fails the whole image.
        if (band.failed) return fail("deflate failed");
        // 12 bytes of chunk overhead for each piece the payload may be split into at
        // png_chunk_limit.
        total += band.payload.size() + 12 * (1 + band.payload.size() / png_chunk_limit);
        // Combining reads the length modulo 65521 only; reducing it first keeps a
        // band of one enormous row within a 32-bit z_off_t (MinGW's long).
        adler = adler32_combine(adler, band.adler, z_off_t(band.raw_size % 65521));
    }
    // The 4-byte Adler-32 trailer added to the last band.
    total += 4;

    std::vector<std::uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), png_signature, png_signature + 8);
    std::vector<std::uint8_t> ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    append_chunk(out, "IHDR", ihdr.data(), ihdr.size(), png_chunk_crc("IHDR", ihdr.data(), ihdr.size()));

    // The Adler-32 trailer joins the last band's payload.
    PngBand& tail = bands.back();
    const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                     std::uint8_t(adler)};
    tail.payload.insert(tail.payload.end(), trailer, trailer + 4);
    // Four more bytes can push the payload past the chunk limit; its stored CRC then no longer
    // applies and the split path below recomputes it.
    tail.crc_valid = tail.crc_valid && tail.payload.size() <= png_chunk_limit;
    // Extends the band's CRC over the trailer instead of rereading the whole payload.
    if (tail.crc_valid) tail.crc = std::uint32_t(crc32(tail.crc, trailer, 4));

    // Payloads too long for one chunk (a band of one enormous row) are split here.
    for (const PngBand& band : bands) {
        if (band.crc_valid) {
            append_chunk(out, "IDAT", band.payload.data(), band.payload.size(), band.crc);
            continue;
        }
        // A payload of png_chunk_limit + 10 bytes becomes two chunks, of png_chunk_limit and of 10
        // bytes.
        for (std::size_t at = 0; at < band.payload.size(); at += png_chunk_limit) {
            const std::size_t size = std::min(png_chunk_limit, band.payload.size() - at);
            append_chunk(out, "IDAT", band.payload.data() + at, size,
                         png_chunk_crc("IDAT", band.payload.data() + at, size));
        }
    }
    append_chunk(out, "IEND", nullptr, 0, png_chunk_crc("IEND", nullptr, 0));
    return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height, PngCompression compression) {
    // Checked before encode plans any bands, so an empty or oversized image reaches neither
    // planning nor allocation.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return fail(fmt::format("invalid image size {}x{}", width, height));
    // Both sides are below 2^31, so the product fits 64 bits.
    if (rgba.size() != std::size_t(width) * height * 4)
        return fail(
            fmt::format("pixel buffer of {} bytes does not hold a {}x{} RGBA image", rgba.size(), width, height));
    // An allocation failure thrown inside encode on this thread comes back as an "out of memory"
    // error.
    try {
        return encode(rgba, width, height, compression);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

Result<std::vector<std::uint8_t>> encode_png(const RasterImage& image, PngCompression compression) {
    // The RasterImage's pixels must be width * height * 4 bytes, or the length check above refuses
    // them.
    return encode_png(image.pixels, image.width, image.height, compression);
}

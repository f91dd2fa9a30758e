#pragma once
// One row band of a PNG image: filtered and deflated on its own as a segment of
// the image's single zlib stream. Bands are cut by rows at a size that depends on
// the width only, so the bytes never depend on the number of threads.
#include <cstdint>
#include <span>
#include <vector>

#include "core/output/png.h"

// IDAT payloads longer than this are written as several chunks.
inline constexpr std::size_t png_chunk_limit = std::size_t(1) << 30;

struct PngBand {
    std::uint32_t first_row = 0;
    std::uint32_t rows = 0;
    std::vector<std::uint8_t> payload;  // IDAT bytes of this band (the zlib header in band 0)
    std::uint32_t crc = 0;              // the chunk's CRC, when crc_valid
    bool crc_valid = false;             // the payload fits one chunk and crc covers it
    std::uint32_t adler = 1;            // Adler-32 of the band's filtered bytes
    std::size_t raw_size = 0;           // its filtered bytes
    bool failed = false;
};

// The bands of an image of this size, with their rows set.
std::vector<PngBand> plan_png_bands(std::uint32_t width, std::uint32_t height);
// Encodes every band, on up to all cores. The last band ends the deflate stream;
// every other ends with a full flush, so the segments join into one stream.
void encode_png_bands(std::vector<PngBand>& bands, std::span<const std::uint8_t> rgba, std::uint32_t width,
                      PngCompression compression);
// The CRC of a chunk of this type and data.
std::uint32_t png_chunk_crc(const char* type, const std::uint8_t* data, std::size_t size);

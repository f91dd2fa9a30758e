#pragma once
// PNG encoding in memory: signature, IHDR (8-bit RGBA, non-interlaced), IDAT and
// IEND, nothing else; a filter chosen per row. The image is deflated in row bands
// on all cores into one zlib stream; the bands do not depend on the number of
// threads, so the bytes are the same on every machine.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"

enum class PngCompression : std::uint8_t {
    Fast,     // what encode_png and the capture files use: a fast deflate level
    Default,  // the encoder's default level: developer output files (icon-256.png)
};

// rgba: width * height * 4 bytes, rows top-down, tightly packed; any other length
// is refused. An image with a zero side is refused too (PNG cannot hold it).
Result<std::vector<std::uint8_t>> encode_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height, PngCompression compression = PngCompression::Fast);
Result<std::vector<std::uint8_t>> encode_png(const RasterImage& image,
                                             PngCompression compression = PngCompression::Fast);

// Windows: writes the image as a PNG file at path (created or replaced).
Status write_png_file(const std::u16string& path, const RasterImage& image,
                      PngCompression compression = PngCompression::Default);

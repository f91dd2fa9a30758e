#pragma once
// The icon generator: a light window on the fixed "Aurora" blob matte, cut into a
// rounded square in seven sizes and stored as one ICO file of PNG images
// ("zandroval.ico") plus "icon-256.png". The executable's icon resource is built
// from this file.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/styles/styles.h"

// The sizes of the ICO file, in file order.
inline constexpr std::array<std::uint32_t, 7> icon_sizes = {256, 128, 64, 48, 32, 24, 16};

// The 640 x 420 canvas that plays the window: very light blue-grey, slightly darker
// toward the bottom-right.
RasterImage icon_canvas();
// The fixed "Aurora" style the canvas is composed on.
MatteStyle icon_style();
// The square picture every size is resampled from (1632 x 1632).
Result<RasterImage> icon_picture();
// Multiplies alpha by the coverage of an n x n rounded square of radius n x 0.2.
// Colours are left alone (the image is not premultiplied).
void round_icon_corners(RasterImage& image);

struct IconEntry {
    std::uint32_t size = 0;
    std::vector<std::uint8_t> png;
};
// ICONDIR, one ICONDIRENTRY per entry (a size of 256 or more written as 0, 32 bits
// per pixel), then the PNG streams back to back.
std::vector<std::uint8_t> ico_file_bytes(const std::vector<IconEntry>& entries);

// The output folder as the generator uses it.
struct IconFolder {
    std::function<Status()> create;  // the folder with its parents
    // Writes a file of the folder whole, replacing an existing one.
    std::function<Status(std::u16string_view name, std::span<const std::uint8_t> bytes)> write;
    // The full path of a file of the folder, as the closing line shows it.
    std::function<std::string(std::u16string_view name)> shown_path;
};

// Creates the folder, writes "icon-256.png" (default compression) while making the
// sizes, then "zandroval.ico" (fast-compressed entries), and prints
// "icon: {} + icon-256.png (7 sizes)". Every error is returned unchanged; files
// written before a failure stay.
Status write_icon_files(const IconFolder& folder);

// Windows: write_icon_files into a folder path (created with its parents).
Status generate_icon(const std::u16string& folder);

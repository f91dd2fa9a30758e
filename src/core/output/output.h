#pragma once
// Capture files: the time-stamped name, and saving a picture into a folder.
// Files are written through the platform by exact UTF-16 paths.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"

// A local date and time, as the file name needs it.
struct LocalTime {
    std::int32_t year = 1970;
    std::uint32_t month = 1;  // 1..12
    std::uint32_t day = 1;
    std::uint32_t hour = 0;  // 0..23
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t millisecond = 0;
};

// "zandroval-20240131-235959026-adaptive.png": the time as %Y%m%d-%H%M%S%3f, then
// the style name lowercased (full Unicode lowercase mapping).
std::u16string capture_file_name(const LocalTime& time, std::string_view style_name);

// Joins two path parts with a backslash, unless the first is empty or already
// ends in a separator.
std::u16string join_path(std::u16string_view first, std::u16string_view second);

// --- Windows ---

// Creates a folder with all missing ancestors; an existing folder is success.
Status create_folder_all(const std::u16string& folder);
// Writes bytes whole to path, creating or replacing the file. The bytes go to a
// temporary file beside it first: a failed write leaves no file behind and an
// earlier one as it was.
Status write_file_whole(const std::u16string& path, std::span<const std::uint8_t> bytes);
// The absolute form of a path (GetFullPathNameW); the path itself when that fails.
std::u16string absolute_path(const std::u16string& path);

// The local date and time now, for a capture file's name.
LocalTime local_time_now();

// Saves a capture as folder\zandroval-{time}-{style}.png (fast compression) and
// returns the file's absolute path: makes the folder, takes the time, encodes and
// writes, so the name carries the moment before the encoding. Errors: the folder's
// creation (unchanged), or "write png" over the encoder's or the file system's error.
Result<std::u16string> save_capture_png(const RasterImage& image, std::string_view style_name,
                                        const std::u16string& folder);
// The same with the PNG bytes already made by encode_png, so a caller that saves
// and then copies the picture encodes it once; such a caller takes the time (with
// local_time_now) before it encodes and passes it here.
Result<std::u16string> save_capture_png(std::span<const std::uint8_t> png, std::string_view style_name,
                                        const std::u16string& folder, const LocalTime& time);

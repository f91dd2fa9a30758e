#pragma once
// PNG row filters for 8-bit RGBA (4 bytes per pixel) and the per-row choice: the
// filter whose output has the smallest sum of absolute values, read as signed bytes
// (the usual heuristic; ties go to the lower filter type).
#include <cstddef>
#include <cstdint>

enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes one filter's output for a row (stride bytes, no type byte). above is the
// previous raw row (zeros for the first row).
void filter_row(PngFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t stride,
                std::uint8_t* out);
// Writes the chosen filter's type byte and then the filtered row (stride + 1 bytes).
void filter_row_adaptive(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride, std::uint8_t* out);

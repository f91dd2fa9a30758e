#pragma once
// The shadow's blur: three box-blur passes over a float mask, each a horizontal pass
// of every row into a scratch array and a vertical pass of every column back.
#include <cstddef>
#include <cstdint>

// Blurs mask (width x height floats, rows top-down) in place with radius r > 0;
// scratch has the same size. Threads over rows and column blocks.
void blur_shadow_mask(float* mask, float* scratch, std::size_t width, std::size_t height,
                      std::uint32_t radius);

#pragma once
// The shadow's blur: three box-blur passes over a float mask, each a horizontal pass
// of every row into a scratch array and a vertical pass of every column back.
#include <cstddef>
#include <cstdint>
#include <functional>

// Receives the blurred values of row y, columns [x0, x1), as the last pass makes them
// (called from several threads at once, each on its own columns).
using BlurredRowSink = std::function<void(std::size_t y, std::size_t x0, std::size_t x1, const float* values)>;

// Blurs mask (width x height floats, rows top-down) with radius r > 0; scratch has the
// same size. The last pass hands its rows to sink instead of storing them, so mask
// holds intermediate values afterwards. Threads over rows and column blocks.
void blur_shadow_mask(float* mask, float* scratch, std::size_t width, std::size_t height,
                      std::uint32_t radius, const BlurredRowSink& sink);

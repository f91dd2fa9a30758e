#pragma once
// NeuQuant: a palette learnt by a self-organising network of 256 colour neurons
// from a sample of the picture's pixels.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

using PaletteColor = std::array<std::uint8_t, 3>;  // R, G, B

// The 256 learnt colours of an RGBA picture (alpha is not read). sample_factor
// (1..30) takes every n-th pixel in a prime-stepped walk through the picture; 1
// learns from every pixel, and pictures too small to sample learn from all. The
// result depends only on the pixels and the factor.
std::vector<PaletteColor> neuquant_palette(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor);

#pragma once
// The variable-length LZW compression of GIF image data.
#include <cstdint>
#include <span>
#include <vector>

// Appends the image data of one GIF image to out: the minimum code size byte, the
// compressed codes in data sub-blocks of at most 255 bytes, and the empty block that
// ends them. Codes start one bit wider than min_code_size (2..8), grow to 12 bits,
// and a clear code starts a fresh table whenever it fills. Every index must be below
// 1 << min_code_size.
void lzw_encode(std::span<const std::uint8_t> indices, std::uint8_t min_code_size, std::vector<std::uint8_t>& out);

#pragma once
// A PNG file read back by stb_image as 8-bit RGBA, for tests that check what a
// command wrote.
#include <stb_image.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

struct DecodedPng {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

// nullopt when the file cannot be read or is no PNG.
inline std::optional<DecodedPng> decode_png_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    DecodedPng out;
    int channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &out.width, &out.height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    out.rgba.assign(pixels, pixels + std::size_t(out.width) * std::size_t(out.height) * 4);
    stbi_image_free(pixels);
    return out;
}

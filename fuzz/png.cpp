// The PNG encoder over small random pictures (sides 1 to 64): stb_image decodes
// every one to the same pixels.
#include <stb_image.h>

#include <vector>

#include "input.h"

#include "core/output/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const auto width = std::uint32_t(input.take_in(1, 64));
    const auto height = std::uint32_t(input.take_in(1, 64));
    const auto compression = input.take_bool() ? PngCompression::Default : PngCompression::Fast;
    // The pixels repeat the rest of the input (zero when there is none).
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0);
    const std::string_view source = input.rest();
    if (!source.empty())
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(source[i % source.size()]);

    const auto png = encode_png(rgba, width, height, compression);
    FUZZ_CHECK(png.has_value());
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(png->data(), int(png->size()), &w, &h, &channels, 4);
    FUZZ_CHECK(decoded != nullptr);
    FUZZ_CHECK(std::uint32_t(w) == width && std::uint32_t(h) == height && channels == 4);
    const bool same = std::equal(rgba.begin(), rgba.end(), decoded);
    stbi_image_free(decoded);
    FUZZ_CHECK(same);
    return 0;
}

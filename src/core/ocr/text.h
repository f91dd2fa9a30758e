#pragma once
// The rules of text recognition that belong to the program, whatever recogniser
// reads the pixels: the working size, the joining of the recognised lines, the
// blank test, and what goes on the clipboard.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"

// The largest side assumed when the engine's own limit cannot be read.
inline constexpr std::uint32_t default_ocr_max_dimension = 2600;
inline constexpr std::string_view no_text_found = "no text found in the capture";

struct OcrSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const OcrSize&, const OcrSize&) = default;
};

// The size the recogniser gets: unchanged while the larger side m stays within the
// limit L (nullopt: 2600), else each side times L / m in 32-bit floats (the ratio
// first), truncated, and at least 1 so a thin strip never becomes empty.
OcrSize ocr_working_size(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> limit);

// The scaled copy of a picture larger than the limit (Catmull-Rom), or nullopt
// when the picture is passed as it is.
std::optional<RasterImage> ocr_scaled_image(const RasterImage& image, std::optional<std::uint32_t> limit);

// True for the characters of Unicode's White_Space property.
bool is_unicode_white_space(char32_t c);

// The recognised text, gathered line by line in the service's order.
class OcrText {
public:
    // A line feed before the line unless the text so far is empty, then the line,
    // its unpaired surrogates replaced by U+FFFD.
    void add_line(std::u16string_view line);
    const std::string& text() const { return text_; }
    // The text as gathered (untrimmed), or "no text found in the capture" when it
    // is empty or white space only.
    Result<std::string> finish() &&;

private:
    std::string text_;
    bool blank_ = true;
};

// CF_UNICODETEXT's bytes: the text's UTF-16 units, little-endian, and one zero unit.
std::vector<std::uint8_t> unicode_text_block(std::string_view utf8);
// "ocr: {} chars copied" with the text's length in UTF-8 bytes.
std::string ocr_copied_line(std::string_view text);

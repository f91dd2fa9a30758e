#pragma once
// The rules of text recognition that belong to the program, whatever recogniser
// reads the pixels: the working size and the bands of a tall picture, which band
// keeps a line, the joining of the recognised lines, the blank test, and what
// goes on the clipboard.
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

// Rows shared by neighbouring bands of a tall picture: a line less high than this
// lies whole inside the band that keeps it.
inline constexpr std::uint32_t ocr_band_overlap = 200;

// The size the recogniser reads at: unchanged while the width stays within the
// limit L (nullopt: 2600; 0 counts as 1), else the width becomes L and the height
// height × (L / width) in 32-bit floats (the ratio first), truncated, at least 1.
// The height may still exceed L: such a picture is read in bands (ocr_read_plan).
OcrSize ocr_working_size(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> limit);

// One read of a tall picture: rows [top, top + height) of the working picture. Of
// the lines it finds it keeps those whose box's vertical centre, in the working
// picture's rows, lies in [keep_from, keep_to): the middle of each overlap parts
// two neighbours, the first band keeps everything above and the last everything
// below.
struct OcrBand {
    std::uint32_t top = 0;
    std::uint32_t height = 0;
    double keep_from = 0;
    double keep_to = 0;
    friend bool operator==(const OcrBand&, const OcrBand&) = default;
};

struct OcrReadPlan {
    OcrSize size;
    // Top to bottom; one band of the whole picture when its height fits.
    std::vector<OcrBand> bands;
};

// The working size and its bands: each at most L rows high, starting every
// L − overlap rows (overlap: ocr_band_overlap, or half of L when L is smaller than
// twice that), the last one ending at the picture's bottom row.
OcrReadPlan ocr_read_plan(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> limit);

// The scaled copy of a picture wider than the limit (Catmull-Rom), or nullopt
// when the picture is read at its own size.
std::optional<RasterImage> ocr_scaled_image(const RasterImage& image, std::optional<std::uint32_t> limit);

// A box in the pixels of the picture the recogniser read, from its top-left corner.
struct OcrBox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const OcrBox&, const OcrBox&) = default;
};

// The smallest box holding every word's box; nullopt for a line without words.
std::optional<OcrBox> ocr_line_box(const std::vector<OcrBox>& words);

// Whether a band keeps a line it read whose box (in the band's own pixels) is box.
// A line without a box cannot be placed in an overlap: the band that read it keeps it.
bool ocr_band_keeps(const OcrBand& band, const std::optional<OcrBox>& box);

// True for the characters of Unicode's White_Space property.
bool is_unicode_white_space(char32_t c);

// The recognised text, gathered line by line in reading order.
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

// CF_UNICODETEXT's bytes: the text's UTF-16 units, little-endian, each line feed
// as the carriage return and line feed the format asks for (one already after a
// carriage return stays single), and one zero unit.
std::vector<std::uint8_t> unicode_text_block(std::string_view utf8);
// "ocr: {} chars copied" with the text's length in UTF-8 bytes.
std::string ocr_copied_line(std::string_view text);

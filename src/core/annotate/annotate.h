#pragma once
// Annotations drawn over a capture (arrows, lines, boxes, ovals, highlighter
// marks, text, pixelated areas, numbered steps) and the software rasteriser that
// draws them onto a RasterImage, anti-aliased, for the tweak editor's preview
// (reduced scale, offset) and its export (full scale).
//
// Glyphs come from a text rasteriser passed in by the caller: the Windows build
// passes render_text_mask (core/annotate/text_mask.h); tests pass a fake.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/raster.h"

// The payloads of the eight annotation kinds. Coordinates are capture pixels,
// x to the right, y down.
namespace annotation {
// From the tail (x1, y1) to the head (x2, y2).
struct Arrow {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Arrow&, const Arrow&) = default;
};
// A straight stroke.
struct Line {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Line&, const Line&) = default;
};
// Outline of the rectangle with these opposite corners, in any order.
struct Box {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
// Outline of the ellipse inscribed in that rectangle.
struct Oval {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Oval&, const Oval&) = default;
};
// Highlighter: the rectangle tinted with the colour.
struct Mark {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};
// One line of UTF-8 text whose box has its top-left corner at (x, y).
struct Text {
    std::string text;
    float x = 0, y = 0;
    friend bool operator==(const Text&, const Text&) = default;
};
// The rectangle pixelated.
struct Blur {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Blur&, const Blur&) = default;
};
// A filled disc centred at (x, y) with the number in it.
struct Step {
    float x = 0, y = 0;
    std::uint32_t number = 0;
    friend bool operator==(const Step&, const Step&) = default;
};
}  // namespace annotation

// The variant order is the editor's tool order; index() is the kind's number
// (0 Arrow ... 7 Step) and only ever grows at the end.
using AnnotationKind = std::variant<annotation::Arrow, annotation::Line, annotation::Box, annotation::Oval,
                                    annotation::Mark, annotation::Text, annotation::Blur, annotation::Step>;

struct Annotation {
    AnnotationKind kind;
    // 0..3 into annotation_colours; an index above 3 draws with colour 3.
    std::uint32_t color = 0;
    // Size factor of strokes, text and steps; the editor offers 0.7, 1.0 and 1.4.
    float size = 1.0f;
    friend bool operator==(const Annotation&, const Annotation&) = default;
};

struct RgbBytes {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const RgbBytes&, const RgbBytes&) = default;
};

// Red, amber, blue, near-white.
inline constexpr RgbBytes annotation_colours[4] = {{239, 68, 68}, {251, 191, 36}, {96, 165, 250}, {245, 245, 245}};

// The colour an annotation draws with: its index clamped to 3.
RgbBytes annotation_colour(std::uint32_t index);

// One rendered line of text: width * height coverage bytes, row by row, 0 = no
// ink, 255 = full ink. The ink starts 2 pixels from the left and 1 from the top.
struct TextMask {
    std::vector<std::uint8_t> coverage;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TextMask&, const TextMask&) = default;
};

// Renders one line of UTF-8 text at a character height in pixels; none when
// the platform cannot make the bitmap.
using TextRasterizer = std::function<std::optional<TextMask>(std::string_view text, std::int32_t pixel_height)>;

// How small an annotation may draw. Full: a picture of its own (the export, the
// demo), where strokes are at least 2 pixels wide, text at least 12 high and a step's
// radius at least 9. Preview: a reduced picture that stands for the full-size one, so
// every size is the full-size one times the scale, down to 1 pixel; the floors of a
// full picture would make it show sizes the saved file does not have.
enum class AnnotationSizing : std::uint8_t { Full, Preview };

// The sizes an annotation draws with at a scale, in image pixels.
struct AnnotationSizes {
    float stroke = 0;               // width of lines, arrows, boxes and ovals
    float head_min = 0;             // least length of an arrow's head
    float step_radius = 0;          // a step's disc
    std::int32_t text_height = 0;   // character height of a Text
    std::int32_t digit_height = 0;  // character height of a step's number
    friend bool operator==(const AnnotationSizes&, const AnnotationSizes&) = default;
};
AnnotationSizes annotation_sizes(float scale, float size, AnnotationSizing sizing);

// Draws the list in order (later over earlier) onto the image. A capture point
// (x, y) lands at (x * scale + offset_x, y * scale + offset_y). When caret names a
// Text annotation, that text is drawn with a caret after it. Never fails: whatever
// falls outside the image is clipped; non-finite or huge coordinates draw nothing
// outside the picture and never make a loop run away.
void draw_annotations(RasterImage& image, const std::vector<Annotation>& annotations, float scale, float offset_x,
                      float offset_y, std::optional<std::size_t> caret, const TextRasterizer& rasterize_text,
                      AnnotationSizing sizing = AnnotationSizing::Full);

// An anti-aliased thick segment with round ends, in image pixels.
void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width, RgbBytes colour);

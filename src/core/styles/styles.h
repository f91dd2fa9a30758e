#pragma once
// Matte styles: the seven decorative backgrounds offered for every capture, four of
// them coloured from the capture's dominant hue.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/raster.h"

// An RGB colour of 32-bit floats, each channel nominally 0..1 (the composer clamps).
struct MatteColor {
    float r = 0;
    float g = 0;
    float b = 0;
    friend bool operator==(const MatteColor&, const MatteColor&) = default;
};

// One soft colour spot of a Blobs fill.
struct MatteBlob {
    float x = 0;       // centre, fraction of the canvas width
    float y = 0;       // centre, fraction of the canvas height
    float radius = 0;  // spread, fraction of the canvas's larger side
    float r = 0;
    float g = 0;
    float b = 0;
    friend bool operator==(const MatteBlob&, const MatteBlob&) = default;
};

// What a matte's background is made of.
struct MatteFill {
    // A diagonal gradient from the top-left (from) towards the bottom-right (to).
    struct Gradient {
        MatteColor from;
        MatteColor to;
        friend bool operator==(const Gradient&, const Gradient&) = default;
    };
    // A base colour with soft round spots added to it.
    struct Blobs {
        std::vector<MatteBlob> blobs;
        MatteColor base;
        friend bool operator==(const Blobs&, const Blobs&) = default;
    };
    // No matte: the capture is used as it is.
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };

    std::variant<Gradient, Blobs, None> value;

    bool is_none() const { return std::holds_alternative<None>(value); }
    friend bool operator==(const MatteFill&, const MatteFill&) = default;
};

struct MatteStyle {
    MatteFill fill;
    std::string_view name;  // constant text: "Adaptive", "Deep", ... "None"
    friend bool operator==(const MatteStyle&, const MatteStyle&) = default;
};

// The number of styles build_matte_styles returns; index 6 is always "None".
inline constexpr std::size_t matte_style_count = 7;

// The seven styles for this capture, in picker order (indices are stored in the
// configuration as last_style). Never fails; empty or transparent input is valid.
std::vector<MatteStyle> build_matte_styles(const RasterImage& capture);

// The capture reduced to exactly 64 x 64 by area averaging (all zero for an empty capture).
RasterImage matte_thumbnail(const RasterImage& capture);

// The dominant hue in degrees (0..360) of a picture's saturated, opaque pixels, visited
// in memory order; 232 when no hue is heavy enough. build_matte_styles runs it on the
// 64 x 64 thumbnail.
float find_dominant_hue(const RasterImage& thumbnail);

// HSL to RGB in 32-bit float steps; hue in degrees (any value), s and l fractions.
MatteColor hsl_to_rgb(float hue, float s, float l);

#include "workflow/tweak/tables.h"

#include <cmath>

#include "core/annotate/raster.h"

float padding_from_slider(float u) {
    // fmax/fmin drop a NaN in favour of the bound.
    const float clamped = std::fmin(std::fmax(u, 0.0f), 1.0f);
    return clamped * padding_span + padding_min;
}

float ui_scale_from_dpi(std::uint32_t dpi) { return float(dpi) / 96.0f; }

std::int32_t tweak_scaled(float ui_scale, std::int32_t n) { return truncate_coordinate(float(n) * ui_scale); }

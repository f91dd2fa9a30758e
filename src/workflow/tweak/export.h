#pragma once
// The editor's full-size result: the capture (upscaled as the export scale says)
// with the annotations drawn on it, then placed on the chosen matte.
#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/config/config.h"
#include "workflow/tweak/state.h"

// The export upscale for the state's capture and style: 1 for the None style, a
// larger side of 1600 or more, or export_scale 0; else min(export_scale, 4).
std::uint32_t tweak_export_scale(const TweakState& state, const Config& config);

// The picture the finishing commands save, copy or open, with config's export_scale.
// Fails with "image too large: {W}x{H}" when the canvas would exceed the
// composition's bound; nothing large is allocated then.
Result<RasterImage> render_export(const TweakState& state, const Config& config, const TextRasterizer& rasterize_text);

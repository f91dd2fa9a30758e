#pragma once
// The full-size composition's shortcut: the background for one particular capture,
// leaving unfilled the pixels that capture's opaque interior will replace entirely.
#include "core/compose/compose.h"

// As render_matte_background for the capture's size, except that canvas pixels under
// fully covered rows of opaque capture pixels are left zero: only for a canvas that
// place_capture_on_matte of this capture and params fills next, which writes every
// one of them (coverage 1 and alpha 255 give the capture's own bytes).
// The canvas is made in storage's memory (moved in) when it holds enough: its bytes
// are overwritten, and no fresh pages are touched.
Result<RasterImage> render_matte_background_for(const RasterImage& capture, const MatteStyle& style,
                                                const MatteParams& params, std::vector<std::uint8_t> storage);

#pragma once
// The editor's live preview: the reduced capture with its annotations, placed on the
// chosen matte, whose background is cached by (style, padding, aspect).
#include <cstdint>

#include "workflow/tweak/geometry.h"
#include "workflow/tweak/services.h"
#include "workflow/tweak/state.h"

// Renders the preview into preview_pixels (B, G, R, 255) and sets rendered_width,
// rendered_height and last_render (services.now). The matte is composed again only
// when the style, the padding bits or the aspect differ from the cache's key; a
// failed composition leaves the previous picture and reports the error.
Status render_preview(TweakState& state, const TweakServices& services);

// The mapping of the state's current picture into its preview area.
PreviewMapping tweak_preview_mapping(const TweakState& state);
// A client point on the state's capture (client_to_capture with the state's fields).
CaptureHit tweak_client_to_capture(const TweakState& state, ClientPoint point);
// The state's hit tolerance (hit_tolerance of preview_scale).
float tweak_hit_tolerance(const TweakState& state);

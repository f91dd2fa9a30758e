#pragma once
// Geometry between the editor's window and its capture: where the rendered preview
// sits, window points to capture points and back, annotation bounds, hit tests and
// handle drags. Pure arithmetic; annotation points are capture pixels.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/annotate/annotate.h"
#include "core/base/handles.h"
#include "workflow/tweak/state.h"

// Where the rendered preview picture is shown in the window.
struct PreviewMapping {
    std::int32_t x0 = 0;  // client pixels: top-left corner of the shown picture
    std::int32_t y0 = 0;
    float factor = 1;  // shown size / rendered size, at most 1
    float off_x = 0;   // the capture's top-left corner inside the rendered picture
    float off_y = 0;
    friend bool operator==(const PreviewMapping&, const PreviewMapping&) = default;
};

struct ClientPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const ClientPoint&, const ClientPoint&) = default;
};

// A window point seen on the capture: inside when it lies within 40 capture pixels
// of it; the point is clamped onto the capture either way.
struct CaptureHit {
    bool inside = false;
    CapturePoint point;
    friend bool operator==(const CaptureHit&, const CaptureHit&) = default;
};

struct CaptureBounds {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const CaptureBounds&, const CaptureBounds&) = default;
};

struct HandleHit {
    std::uint8_t handle = handle_body;
    std::uint8_t corner = 0;
    friend bool operator==(const HandleHit&, const HandleHit&) = default;
};

// The picture fitted into area (reduced, never enlarged) and centred; the capture's
// offset in it is the matte's padding unless the style is None.
PreviewMapping preview_mapping(const Rect& area, std::uint32_t rendered_width, std::uint32_t rendered_height,
                               std::uint32_t preview_width, std::uint32_t preview_height, bool style_is_none,
                               std::int32_t aspect_mode, float aspect_ratio, float preview_scale, float padding);

ClientPoint capture_to_client(const PreviewMapping& mapping, float preview_scale, CapturePoint point);
CaptureHit client_to_capture(const PreviewMapping& mapping, float preview_scale, std::uint32_t capture_width,
                             std::uint32_t capture_height, ClientPoint point);

// The hit tolerance t = max(8 / preview_scale, 6) capture pixels; handles are hit
// within 1.5 t.
float hit_tolerance(float preview_scale);

// Characters of a UTF-8 text, counted as Unicode scalar values.
std::size_t text_characters(std::string_view text);

// The box the editor gives a text, in capture pixels at size factor 1: an advance per
// character with a minimum width, and one line height.
inline constexpr float text_advance = 11.5f;
inline constexpr float text_min_width = 20.0f;
inline constexpr float text_line_height = 26.0f;

// Line and rectangle kinds: the extent of their two points. A text: its box from
// (x, y), the advance and line height times the size factor (the minimum width not).
// A step: the square round its centre out to its disc's radius at full scale (the
// renderer's minimum radius left out).
CaptureBounds annotation_bounds(const Annotation& annotation);
// The topmost annotation under the point (tested from the last to the first). A text
// is hit over its box at size factor 1, whatever its size, plus t.
std::optional<std::size_t> hit_annotation(const std::vector<Annotation>& annotations, CapturePoint point, float t);
HandleHit hit_handle(const Annotation& annotation, CapturePoint point, float t);
// Rectangle kinds get (x1, y1) the minima and (x2, y2) the maxima; others stay.
void normalize_box(Annotation& annotation);
// Moves a handle to point, or the whole annotation by delta (handle 0). A handle
// that does not fit the kind changes nothing.
void drag_annotation(Annotation& annotation, std::uint8_t handle, std::uint8_t corner, CapturePoint point,
                     CapturePoint delta);

#pragma once
// The tweak editor's state: one record shared by its window, its commands and its
// preview, with the records it holds, and the operations that change the list of
// annotations while keeping every stored index right.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/annotate/annotate.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "core/styles/styles.h"
#include "core/theme/theme.h"
#include "workflow/overlay/overlay.h"
#include "workflow/tweak/tables.h"

// What a control does when clicked. The numbers are the controls' own and only
// ever grow at the end; a value of 12 or more does nothing.
enum class TweakCommand : std::uint8_t {
    SetStyle = 0,       // index: style
    SetAspect = 1,      // index: aspect choice
    PaddingSlider = 2,  // works by dragging; the command does nothing
    ToggleTool = 3,     // index: AnnotationKind
    SetColour = 4,      // index: colour 0..3
    SetSize = 5,        // index: size 0..2
    Undo = 6,
    Clear = 7,
    RecognizeText = 8,
    CopyAndClose = 9,
    SaveAndClose = 10,
    OpenInEditor = 11,
};

// One laid-out control, client pixels, half-open (left/top in, right/bottom out).
struct Control {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    TweakCommand kind = TweakCommand::SetStyle;
    std::uint64_t index = 0;  // by kind; 0 for kinds without an index
    friend bool operator==(const Control&, const Control&) = default;
};

struct TweakLayout {
    std::vector<Control> controls;
    Rect preview_area;  // where the preview picture is shown
    Rect slider;        // the padding slider's control rectangle
    // The scale the panel, its titles, the hint and the two fonts are laid out at:
    // ui_scale, or less on a client too short for the panel's tightest layout.
    float panel_scale = 1.0f;
};

// Handles of an annotation (AnnotationDrag::handle, hit_handle).
inline constexpr std::uint8_t handle_none = 255;
inline constexpr std::uint8_t handle_body = 0;    // the whole annotation
inline constexpr std::uint8_t handle_start = 1;   // (x1, y1) of a line kind
inline constexpr std::uint8_t handle_end = 2;     // (x2, y2) of a line kind
inline constexpr std::uint8_t handle_corner = 3;  // a corner of a rectangle kind
// Corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.

struct CapturePoint {
    float x = 0, y = 0;
    friend bool operator==(const CapturePoint&, const CapturePoint&) = default;
};

// The annotation drag in progress. The gesture lasts while handle is set; index
// becomes none when the dragged annotation is removed meanwhile, so the moves that
// follow change nothing and the release still ends the drag.
struct AnnotationDrag {
    std::optional<std::size_t> index;
    CapturePoint last;  // the pointer's previous position, capture pixels
    std::uint8_t handle = handle_none;
    std::uint8_t corner = 0;
    friend bool operator==(const AnnotationDrag&, const AnnotationDrag&) = default;
};

// The last matte background of the preview, keyed by what it depends on, so that
// annotation edits copy it instead of composing again.
struct ComposeCache {
    std::uint64_t style_index = 0;
    float padding = 0;  // compared bit for bit
    std::uint64_t aspect_index = 0;
    std::optional<RasterImage> image;  // the matte with its shadow, before the preview is placed
    // The picture shown and the reduced capture annotations were last drawn on, kept
    // so that their memory is reused.
    RasterImage scratch;
    RasterImage annotated;
};

// A font the window made (an HFONT as a number); the window owns and deletes it.
enum class FontHandle : std::uintptr_t { none = 0 };

using TweakClock = std::chrono::steady_clock;

struct TweakState {
    std::optional<std::size_t> tool;     // armed drawing tool: an AnnotationKind index
    std::optional<std::size_t> editing;  // the Text being typed into
    // The text that Text had when typing into it began again (a double-click); none
    // for a new one. Esc gives it back.
    std::optional<std::string> edit_began_with;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> hovered;
    RasterImage capture;                   // full size
    RasterImage preview;                   // at most 1200 pixels on its larger side
    std::vector<MatteStyle> matte_styles;  // picker order, never empty
    // The last rendered preview: B, G, R, 255 per pixel, rows top-down.
    std::vector<std::uint8_t> preview_pixels;
    std::vector<Control> controls;
    std::vector<Annotation> annotations;  // drawing order, the last on top
    ComposeCache compose_cache;
    std::optional<OverlayResult> outcome;  // set by a re-shoot
    TweakClock::time_point last_render;
    AnnotationDrag drag;
    std::uint64_t style_index = 0;
    std::uint64_t aspect_index = 0;
    Rect preview_area;
    Rect slider;
    std::uint64_t colour_index = 0;
    std::uint64_t size_index = default_size_index;  // "M"
    FontHandle label_font = FontHandle::none;
    FontHandle small_font = FontHandle::none;
    float font_scale = 1.0f;  // the scale the two fonts were made at
    Palette palette{};
    float preview_scale = 1.0f;
    float padding = 0.1f;
    std::uint32_t rendered_width = 1;
    std::uint32_t rendered_height = 1;
    std::int32_t hovered_control = -1;
    std::uint32_t next_step = 1;
    float ui_scale = 1.0f;
    float panel_scale = 1.0f;  // of the current layout (TweakLayout::panel_scale)
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
    bool slider_dragging = false;
    bool reshooting = false;
    bool creating = false;
    bool caret_on = true;
    // The annotation being drawn while creating is set; none once it was removed
    // (the gesture still lasts until the button is released).
    std::optional<std::size_t> created;
    // The matte choices the editor opened with: choosing others is a change that a
    // close asks about.
    std::uint64_t opened_style_index = 0;
    std::uint64_t opened_aspect_index = 0;
    float opened_padding = 0.1f;
    bool asking = false;  // the question whether to discard the changes is open
};

// The capture reduced for the preview: its scale min(1200 / larger side, 1), and the
// picture (the triangle filter below scale 1, else a copy). Each side is at least
// one pixel, so a very long, thin capture still has a picture.
struct TweakPreview {
    RasterImage image;
    float scale = 1.0f;
};
TweakPreview make_tweak_preview(const RasterImage& capture);

// A new state with the initial values: no tool, selection or typing, no
// annotations, the start style, "Auto", colour 0, size "M", padding 0.1, next step 1,
// the preview made by make_tweak_preview. Controls, preview area and slider are
// left empty for the window's layout; nothing is rendered yet.
TweakState make_tweak_state(RasterImage capture, std::vector<MatteStyle> styles, std::size_t start_style,
                            float ui_scale, std::int32_t client_width, std::int32_t client_height,
                            const Palette& palette, TweakClock::time_point now);

// Removes annotation i (nothing when it is out of range) and keeps every stored
// index right: an index naming it becomes none, a later one moves down by one.
// That covers editing, selected, hovered, the drag's index and created.
void remove_annotation(TweakState& state, std::size_t i);

// Ends typing: editing (and the text it began with) becomes none. When it was set and
// named an empty Text, that annotation is removed and the armed tool stays; otherwise
// the tool is disarmed.
void end_text_edit(TweakState& state);

// Whether closing now would lose work: an annotation (a new caption still empty does
// not count; end_text_edit would drop it), or a style, padding or aspect other than
// the ones the editor opened with.
bool tweak_has_changes(const TweakState& state);

// The size factor of a size index; an index beyond the table gives the last one.
float size_factor(std::uint64_t size_index);

// The chosen matte style and aspect choice (an index beyond its table gives the last).
const MatteStyle& chosen_style(const TweakState& state);
const AspectChoice& chosen_aspect(const TweakState& state);

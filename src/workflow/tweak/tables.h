#pragma once
// The tweak editor's fixed choices: aspect ratios, size factors, the padding range,
// the tool labels and the DPI units its layout is measured in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One aspect button: its label and what it puts into MatteParams. The order is the
// buttons' order; aspect_index counts in it.
struct AspectChoice {
    std::string_view label;
    std::int32_t aspect_mode = 0;  // 0 free, 1 fixed ratio
    float aspect_ratio = 0.0f;     // width / height in mode 1
};

inline constexpr std::array<AspectChoice, 5> aspect_choices = {{
    {"Auto", 0, 0.0f},
    {"1:1", 1, 1.0f},
    {"4:3", 1, 4.0f / 3.0f},
    {"16:9", 1, 16.0f / 9.0f},
    {"Social", 1, 1.91f},
}};

// The size factors of new annotations, picked by size_index ("S", "M", "L").
inline constexpr std::array<float, 3> size_factors = {0.7f, 1.0f, 1.4f};
inline constexpr std::array<std::string_view, 3> size_labels = {"S", "M", "L"};
inline constexpr std::size_t default_size_index = 1;

// The tool buttons in AnnotationKind order (the kind's variant index).
inline constexpr std::array<std::string_view, 8> tool_labels = {"Arrow", "Line", "Box",  "Oval",
                                                                "Mark",  "Text", "Blur", "Step"};
inline constexpr std::size_t tool_arrow = 0, tool_line = 1, tool_box = 2, tool_oval = 3, tool_mark = 4, tool_text = 5,
                             tool_blur = 6, tool_step = 7;

// The colour swatches are annotation_colours (core/annotate/annotate.h), 0..3.
inline constexpr std::size_t colour_count = 4;

// Padding: 0.04 + 0.14 u for a slider position u in 0..1.
inline constexpr float padding_min = 0.04f;
inline constexpr float padding_span = 0.14f;
inline constexpr float padding_initial = 0.1f;

// The padding for slider position u, clamped to 0..1 first (NaN gives 0).
float padding_from_slider(float u);

// The editor's DPI scale: dpi / 96 as a 32-bit float.
float ui_scale_from_dpi(std::uint32_t dpi);
// A size of n 96-dpi units in pixels: n x ui_scale truncated toward zero, saturated
// to the signed 32-bit range; NaN gives 0.
std::int32_t tweak_scaled(float ui_scale, std::int32_t n);

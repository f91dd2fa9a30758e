#pragma once
// The "Recording saved" window's geometry in 96-dpi units scaled by the system DPI:
// the five buttons, the thumbnail strip, and the mapping between strip positions
// and times. Pure arithmetic.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/handles.h"

// What a button does. Stored as one byte; only ever grows at the end.
enum class RecdoneAction : std::uint8_t {
    Play = 0,
    ShowInFolder = 1,
    Copy = 2,
    Delete = 3,
    SaveTrim = 4,
};

struct RecdoneButton {
    Rect rect;  // client pixels, half-open
    RecdoneAction action = RecdoneAction::Play;
    std::u16string_view label;  // a constant text
    friend bool operator==(const RecdoneButton&, const RecdoneButton&) = default;
};

struct RecdoneLayout {
    std::vector<RecdoneButton> buttons;  // Play, Save trim, Show in folder, Copy, Delete
    Rect strip;                          // the thumbnail strip
};

// A size in 96-dpi units as pixels: v x scale as a 32-bit float, truncated toward
// zero and saturated to the signed 32-bit range; not-a-number gives 0.
std::int32_t recdone_scaled(float scale, std::int32_t v);

// The initial client size: scaled(880) x scaled(470).
std::int32_t recdone_client_width(float scale);
std::int32_t recdone_client_height(float scale);
// The smallest client the window may be sized to: scaled(640) x scaled(380).
std::int32_t recdone_min_width(float scale);
std::int32_t recdone_min_height(float scale);

// The buttons sit at the client's bottom and the texts at its top, each at its
// design size; the strip takes the height between them, and never less than none.
// Every control stays whole on a client of at least 540 x 216 units: the buttons'
// row, and the texts and the block below them with no strip between.
RecdoneLayout layout_recdone(float scale, std::int32_t width, std::int32_t height);

// The index of the first button whose rectangle holds the point, or -1.
std::int32_t recdone_hit_test(const std::vector<RecdoneButton>& buttons, std::int32_t x, std::int32_t y);

// Time (100 ns units) to a strip x: left + time / duration x width, in 64-bit floats,
// saturated and truncated; not-a-number (a zero duration at time 0) gives left.
std::int32_t recdone_time_to_x(const Rect& strip, std::int64_t duration, std::int64_t time);
// A strip x to a time: (x - left) / max(width, 1) x duration, truncated and saturated
// (not-a-number gives 0), then clamped to [0, duration].
std::int64_t recdone_x_to_time(const Rect& strip, std::int64_t duration, std::int32_t x);

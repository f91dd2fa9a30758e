#pragma once
// A window's outer size from the client size its layout wants and the frame the
// window really has. The frame (title bar, borders) follows the DPI of the monitor a
// per-monitor aware window is on, which can differ from the system DPI that a size
// computed before the window exists assumes; so the frame is measured on the window
// itself (outer rectangle less client rectangle) and the outer size built from it.
#include <cstdint>

#include "core/base/handles.h"

// Outer size less client size, on each axis; never negative.
struct FrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

struct WindowSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The frame of a window whose outer rectangle is `window` and whose client area is
// `client` wide and high (GetWindowRect and GetClientRect).
FrameSize measured_frame(const Rect& window, WindowSize client);

// The outer size that gives the client size with this frame (saturating).
WindowSize outer_size(FrameSize frame, WindowSize client);

// The outer rectangle of that size centred in the work area (integer division),
// raised to at least the work area's left and top, so that a window larger than the
// work area keeps its title bar on the screen.
Rect centred_in(const Rect& work, WindowSize outer);

// The outer size to answer when the window moves from one DPI to another: the same
// client size, with the frame scaled by to_dpi / from_dpi (truncated). The frame's
// metrics grow with the DPI; the window then measures its real frame once it is there.
WindowSize outer_size_at_dpi(FrameSize frame, WindowSize client, std::uint32_t from_dpi, std::uint32_t to_dpi);

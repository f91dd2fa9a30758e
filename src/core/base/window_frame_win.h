#pragma once
// Sizing a window by its client (_win.cpp only): the frame measured on the window
// itself, so that the client is the layout's size on a monitor whose DPI differs
// from the system's. Nothing here needs more than Windows 10's first release (no
// AdjustWindowRectExForDpi).
#include <windows.h>

#include <functional>

#include "core/base/handles.h"
#include "core/base/window_frame.h"

// The frame the window has now: GetWindowRect less GetClientRect.
FrameSize window_frame(HWND window);

// The frame AdjustWindowRectEx gives for a style at the system DPI: what a window
// about to be made will probably have (none when the call fails).
FrameSize expected_frame(DWORD style, DWORD ex_style);

// Finishes the opening of a window made without WS_VISIBLE: measures its frame, asks
// `place` for the outer rectangle that frame needs, sizes and moves the window there
// and shows it.
void show_sized_window(HWND window, const std::function<Rect(FrameSize frame)>& place);

// WM_GETDPISCALEDSIZE (sent before a move to a monitor of another DPI): writes the
// outer size that keeps the client at `client` at the new DPI. Answers TRUE.
LRESULT answer_dpi_scaled_size(HWND window, WPARAM wparam, LPARAM lparam, WindowSize client);

// WM_DPICHANGED: moves the window to the suggested rectangle, then sizes it so that
// its client is `client` with the frame it has at the new DPI. Answers 0.
LRESULT keep_client_at_dpi_change(HWND window, LPARAM lparam, WindowSize client);

inline constexpr UINT wm_getdpiscaledsize = 0x02E4;  // the MinGW headers lack it

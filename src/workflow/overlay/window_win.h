#pragma once
// The overlay window's state and procedure (_win.cpp only). run_overlay makes the
// state, passes it as the creation parameter, and releases it after the loop.
#include <windows.h>

#include <optional>

#include "core/theme/theme.h"
#include "workflow/overlay/model.h"
#include "workflow/overlay/opening_click.h"
#include "workflow/overlay/paint_win.h"

inline constexpr wchar_t overlay_class_name[] = L"zandroval_overlay";
inline constexpr wchar_t overlay_title[] = L"zandroval overlay";

struct OverlayState {
    OverlayModel model;
    OverlayServices services;
    Palette palette{};
    OwnedGdi<HFONT> font;
    ShadedCopies copies;
    // Made at the first paint.
    std::optional<MemoryBitmap> back_buffer;
    HCURSOR arrow = nullptr;
    HCURSOR cross = nullptr;
    // The second press of the tray-icon double click that opened the overlay.
    PressGuard press_guard;
};

LRESULT CALLBACK overlay_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// One WM_PAINT: into the back buffer, then one blit to the window.
void paint_overlay(HWND window, OverlayState& state);

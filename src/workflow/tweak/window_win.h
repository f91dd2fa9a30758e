#pragma once
// The tweak editor's window procedure and painting (_win.cpp only).
#include <windows.h>

inline constexpr wchar_t tweak_window_class[] = L"zandroval_tweak";

// The window procedure of class zandroval_tweak. Its state is the editor
// (TweakEditor), which the opener owns and releases after the loop.
LRESULT CALLBACK tweak_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

struct TweakState;

// Makes the editor's two fonts (label 14 and small 12 units, at the panel's scale)
// into the state, deleting the ones it held; font_scale records the scale.
void make_tweak_fonts(TweakState& state);

// Deletes the state's two fonts; the state then holds none.
void delete_tweak_fonts(TweakState& state);

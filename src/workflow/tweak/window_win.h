#pragma once
// The tweak editor's window procedure and painting (_win.cpp only).
#include <windows.h>

inline constexpr wchar_t tweak_window_class[] = L"zandroval_tweak";

// The window procedure of class zandroval_tweak. Its state is the editor
// (TweakEditor), which the opener owns and releases after the loop.
LRESULT CALLBACK tweak_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

#pragma once
// The pin's window class and procedure (_win.cpp and Windows tests only).
#include <windows.h>

inline constexpr wchar_t pin_class_name[] = L"zandroval_pin";
inline constexpr wchar_t pin_title[] = L"Zandroval pin";

LRESULT CALLBACK pin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

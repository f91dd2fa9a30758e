/*
 * Converts the portable integer handles to and from Win32 handles through uintptr_t. Rectangles
 * are copied between Rect and RECT field by field.
 */
#pragma once
// Conversions between the portable handle types and the platform's (_win.cpp only).
#include <windows.h>

#include "core/base/handles.h"

inline HWND to_hwnd(WindowHandle w) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w)); }
inline WindowHandle from_hwnd(HWND w) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(w)); }
inline HMONITOR to_hmonitor(MonitorHandle m) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(m)); }
inline MonitorHandle from_hmonitor(HMONITOR m) {
    return static_cast<MonitorHandle>(reinterpret_cast<std::uintptr_t>(m));
}
inline RECT to_win_rect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline Rect from_win_rect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }
// The copies go in field order (left, top, right, bottom); the size check catches a layout that no
// longer matches.
static_assert(sizeof(Rect) == sizeof(RECT));

#pragma once
// Platform handles as portable code sees them: opaque numbers that the Windows
// adapters convert to and from HWND and HMONITOR. Rect is the platform's RECT
// (half-open, signed 32-bit, physical pixels).
#include <cstdint>

enum class WindowHandle : std::uintptr_t { none = 0 };
enum class MonitorHandle : std::uintptr_t { none = 0 };

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What a recording or scrolling capture records. kind is stored as the platform
// record has it: 0 window (handle is the window), 1 region (handle is the region's
// monitor, rect the region in virtual-screen pixels).
struct CaptureTarget {
    static constexpr std::uint64_t window_kind = 0;
    static constexpr std::uint64_t region_kind = 1;
    std::uint64_t kind = window_kind;
    std::uintptr_t handle = 0;
    Rect rect;
};

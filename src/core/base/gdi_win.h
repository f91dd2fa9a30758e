#pragma once
// Owners of GDI handles (_win.cpp only): each handle has one owner that releases it,
// and a memory DC gives back the object it displaced before it goes.
#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <class Handle>
using OwnedGdi = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

// Hands a region to a window (SetWindowRgn, redrawn). The window owns the region
// once that succeeds; when it fails the region is deleted here. false when no
// region was set.
inline bool give_window_region(HWND window, OwnedGdi<HRGN> region) {
    if (!region || SetWindowRgn(window, region.get(), TRUE) == 0) return false;
    region.release();
    return true;
}

// A memory DC (CreateCompatibleDC), deleted with DeleteDC.
struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// GetDC / ReleaseDC of a window, or of the screen when the window is null.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A memory DC with a bitmap selected into it. Members end in reverse order: the DC
// (with the displaced object put back) before the bitmap it held.
class MemoryBitmap {
public:
    MemoryBitmap() = default;
    MemoryBitmap(OwnedGdi<HBITMAP> bitmap, HDC dc) : bitmap_(std::move(bitmap)), dc_(dc) {
        previous_ = SelectObject(dc_, bitmap_.get());
    }
    MemoryBitmap(MemoryBitmap&& other) noexcept
        : bitmap_(std::move(other.bitmap_)),
          dc_(std::exchange(other.dc_, nullptr)),
          previous_(std::exchange(other.previous_, nullptr)) {}
    MemoryBitmap& operator=(MemoryBitmap&& other) noexcept {
        if (this != &other) {
            release();
            bitmap_ = std::move(other.bitmap_);
            dc_ = std::exchange(other.dc_, nullptr);
            previous_ = std::exchange(other.previous_, nullptr);
        }
        return *this;
    }
    ~MemoryBitmap() { release(); }
    HDC dc() const { return dc_; }

private:
    void release() {
        if (dc_ != nullptr) {
            if (previous_ != nullptr) SelectObject(dc_, previous_);
            DeleteDC(dc_);
            dc_ = nullptr;
        }
        bitmap_.reset();
    }
    OwnedGdi<HBITMAP> bitmap_;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// Selects an object into a DC for one scope, then puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

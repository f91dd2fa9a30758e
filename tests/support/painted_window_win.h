#pragma once
// A top-level popup that tests put on the screen: painted in four known colours
// (quadrants, top-left first, clockwise) and run by its own thread's message loop,
// so it keeps answering while the test blocks (for example on a child process).
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>

#include "support/window_thread_win.h"

struct PaintedWindowOptions {
    std::wstring title;
    RECT rect{100, 100, 300, 250};
    bool visible = true;
    bool topmost = true;
    // Whether WM_DPICHANGED moves the window to the suggested rectangle, as a window
    // that follows DPI changes does.
    bool follows_dpi_change = false;
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<COLORREF, 4> quadrants{RGB(220, 30, 40), RGB(20, 160, 60), RGB(30, 60, 200), RGB(240, 200, 20)};
};

class PaintedWindow {
public:
    explicit PaintedWindow(PaintedWindowOptions options);
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    HWND hwnd() const { return window_.hwnd(); }
    const PaintedWindowOptions& options() const { return options_; }
    // The colour the window paints at a point of its client area.
    COLORREF colour_at(int x, int y) const;
    // The process that will send WM_DPICHANGED. Wine does not carry the message's
    // rectangle across processes, so the window reads it from the sender's memory.
    void set_dpi_sender(DWORD pid) { dpi_sender_ = pid; }
    DWORD dpi_sender() const { return dpi_sender_; }
    // Polls the screen until every quadrant's centre shows its colour.
    bool wait_until_on_screen(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    PaintedWindowOptions options_;
    std::atomic<DWORD> dpi_sender_{0};
    // Last: the window goes before the options its procedure reads.
    WindowThread window_;
};

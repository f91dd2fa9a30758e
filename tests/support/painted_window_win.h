#pragma once
// A top-level popup that tests put on the screen: painted in four known colours
// (quadrants, top-left first, clockwise) and run by its own thread's message loop,
// so it keeps answering while the test blocks (for example on a child process).
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

struct PaintedWindowOptions {
    std::wstring title;
    RECT rect{100, 100, 300, 250};
    bool visible = true;
    bool topmost = true;
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<COLORREF, 4> quadrants{RGB(220, 30, 40), RGB(20, 160, 60), RGB(30, 60, 200), RGB(240, 200, 20)};
};

class PaintedWindow {
public:
    explicit PaintedWindow(PaintedWindowOptions options);
    ~PaintedWindow();
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    const PaintedWindowOptions& options() const { return options_; }
    // The colour the window paints at a point of its client area.
    COLORREF colour_at(int x, int y) const;
    // Polls the screen until every quadrant's centre shows its colour.
    bool wait_until_on_screen(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    PaintedWindowOptions options_;
    HWND hwnd_ = nullptr;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

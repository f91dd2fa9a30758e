#pragma once
// A page that scrolls for the scrolling-capture tests: a topmost frameless popup
// with a fixed header and footer and, between them, a viewport onto content rows
// whose colours vary across x. Each wheel notch toward the user scrolls
// rows_per_notch rows, painted at once (synchronously) from a pixel buffer. Runs
// on its own thread's message loop.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "support/window_thread_win.h"

struct ScrollPageOptions {
    std::wstring title;
    POINT origin{40, 120};
    int width = 320;
    int header = 40;
    int footer = 30;
    int viewport = 330;
    int content_rows = 707;
    int rows_per_notch = 10;
};

class ScrollPage {
public:
    explicit ScrollPage(ScrollPageOptions options);
    ScrollPage(const ScrollPage&) = delete;
    ScrollPage& operator=(const ScrollPage&) = delete;

    HWND hwnd() const { return window_.hwnd(); }
    const ScrollPageOptions& options() const { return options_; }
    int height() const { return options_.header + options_.viewport + options_.footer; }
    // Rows of content scrolled out at the top.
    int offset() const { return offset_; }

    // The whole page as R, G, B, A rows: header, every content row, footer.
    std::vector<std::uint8_t> whole_page() const;
    // The colour of a pixel of the whole page.
    static COLORREF page_colour(const ScrollPageOptions& options, int x, int y);

    // Handles WM_MOUSEWHEEL and WM_PAINT for the window procedure.
    void on_wheel(int delta);
    void paint(HDC dc) const;

private:
    ScrollPageOptions options_;
    std::atomic<int> offset_{0};
    int pending_delta_ = 0;
    // Last: the window goes before the state its procedure reads.
    WindowThread window_;
};

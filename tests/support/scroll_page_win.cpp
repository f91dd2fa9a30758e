/*
 * A test window, created on a thread of its own, that shows a page of header, scrolled content and
 * footer whose colours follow page_colour, so that a test can compare a scrolling capture with
 * whole_page. The constructor creates the window inside the WindowThread's lambda and passes this
 * as the create parameter, and page_proc uses that pointer to paint the page and to handle the
 * wheel. on_wheel moves offset_ by whole notches and repaints at once, and paint maps each row of
 * the view to a row of the page through offset_.
 */
#include "support/scroll_page_win.h"

#include <algorithm>

#include "core/base/dib_win.h"

namespace {

constexpr wchar_t class_name[] = L"zandroval_test_scroll_page";

// A fixed pseudo-random word per row.
std::uint32_t row_hash(std::uint32_t y) {
    // Gives each content row colours that depend only on its index, so a row found in a capture
    // shows which page row it was.
    std::uint32_t v = y * 2654435761u + 0x9E3779B9u;
    v ^= v >> 15;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    return v;
}

LRESULT CALLBACK page_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        // WM_NCCREATE is the first message that carries the create parameters; messages before it
        // find a null page and only reach DefWindowProcW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* page = reinterpret_cast<ScrollPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    // Answering 1 skips erasing, because paint covers every pixel of the window.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (page != nullptr) page->paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (page != nullptr) page->on_wheel(GET_WHEEL_DELTA_WPARAM(wparam));
        return 0;
    // Destroying the window ends its thread's message loop.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

COLORREF ScrollPage::page_colour(const ScrollPageOptions& o, int x, int y) {
    const int content_end = o.header + o.content_rows;
    // For example, y = 10 and x = 70 give RGB(40, 90, 166).
    if (y < o.header) return RGB(30 + y, 90, 160 + (x % 64));  // header: its own rows, no randomness
    // With the defaults content_end is 747, so green starts at 120 on the first footer row and
    // rises by one per row.
    if (y >= content_end) return RGB(200, 120 + (y - content_end), 40 + (x % 32));
    // Hashed by the index within the content, so a content row keeps its colours whatever the
    // header's height.
    const std::uint32_t h = row_hash(std::uint32_t(y - o.header));
    return RGB((h + std::uint32_t(x) * 7) & 0xFF, ((h >> 8) + std::uint32_t(x) * 13) & 0xFF,
               ((h >> 16) ^ std::uint32_t(x) * 5) & 0xFF);
}

std::vector<std::uint8_t> ScrollPage::whole_page() const {
    const int rows = options_.header + options_.content_rows + options_.footer;
    std::vector<std::uint8_t> out(std::size_t(rows) * options_.width * 4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < options_.width; ++x) {
            const COLORREF c = page_colour(options_, x, y);
            std::uint8_t* p = out.data() + (std::size_t(y) * options_.width + x) * 4;
            p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c), p[3] = 255;
        }
    return out;
}

void ScrollPage::on_wheel(int delta) {
    // Whole notches toward the user scroll down; the rest waits for the next input.
    pending_delta_ += delta;
    // Integer division truncates: a delta of -120 gives one notch and leaves 0 pending, while -60
    // gives no notch and keeps -60 until a second -60 makes a full notch. A positive delta gives
    // negative notches and scrolls up.
    const int notches = -pending_delta_ / WHEEL_DELTA;
    pending_delta_ += notches * WHEEL_DELTA;
    // With the defaults, 707 - 330 = 377, which puts the last content row at the bottom of the
    // viewport; it is 0 when the content is shorter than the viewport.
    const int last = std::max(0, options_.content_rows - options_.viewport);
    offset_ = std::clamp(offset_ + notches * options_.rows_per_notch, 0, last);
    // Painted now, not at the next WM_PAINT: a frame grabbed soon after shows it.
    HWND hwnd = window_.hwnd();
    HDC dc = GetDC(hwnd);
    paint(dc);
    ReleaseDC(hwnd, dc);
    // Marks the window as painted, so no later WM_PAINT paints it a second time.
    ValidateRect(hwnd, nullptr);
}

void ScrollPage::paint(HDC dc) const {
    const ScrollPageOptions& o = options_;
    const int rows = height();
    std::vector<std::uint32_t> bgra(std::size_t(rows) * o.width);
    for (int y = 0; y < rows; ++y) {
        // The view's row y shows the page's header, content scrolled by the offset, or footer.
        int page_y = y;
        // With the defaults and an offset of 10, view row 40 shows page row 50 (content row 10),
        // and view row 370 shows 370 - 330 + 707 = 747, the first footer row.
        if (y >= o.header && y < o.header + o.viewport) page_y = y + offset_;
        else if (y >= o.header + o.viewport) page_y = y - o.viewport + o.content_rows;
        for (int x = 0; x < o.width; ++x) {
            const COLORREF c = page_colour(o, x, page_y);
            bgra[std::size_t(y) * o.width + x] =
                (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    }
    const BITMAPINFO info = top_down_dib_info(o.width, rows);
    // Each pixel is packed as 0x00RRGGBB, so its bytes in memory run B, G, R, 0.
    SetDIBitsToDevice(dc, 0, 0, DWORD(o.width), DWORD(rows), 0, 0, 0, UINT(rows), bgra.data(), &info, DIB_RGB_COLORS);
}

ScrollPage::ScrollPage(ScrollPageOptions options)
    : options_(std::move(options)), window_([this] {
          WNDCLASSW wc{};
          wc.lpfnWndProc = page_proc;
          wc.hInstance = GetModuleHandleW(nullptr);
          wc.lpszClassName = class_name;
          RegisterClassW(&wc);  // fails harmlessly when it exists already
          // WS_EX_TOPMOST: nothing else covers it; a popup has no frame, so the
          // window's capture is the page itself.
          HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, class_name, options_.title.c_str(), WS_POPUP,
                                      options_.origin.x, options_.origin.y, options_.width, height(), nullptr, nullptr,
                                      wc.hInstance, this);
          if (hwnd != nullptr) {
              // SW_SHOWNOACTIVATE leaves the focus where it was, and UpdateWindow paints the page
              // before the constructor returns.
              ShowWindow(hwnd, SW_SHOWNOACTIVATE);
              UpdateWindow(hwnd);
          }
          return hwnd;
      }) {}

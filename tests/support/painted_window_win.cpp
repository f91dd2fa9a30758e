/*
 * Holds the window procedure and the PaintedWindow members built around it. The constructor
 * registers the window class and creates the popup inside the lambda handed to window_, passing
 * this as the creation parameter. The procedure stores that pointer at WM_NCCREATE and reads the
 * options through it, both to paint four quadrants and to decide whether to follow WM_DPICHANGED.
 * colour_at and wait_until_on_screen reproduce the same split of the configured rectangle to check
 * what the screen shows.
 */
#include "support/painted_window_win.h"

namespace {

constexpr wchar_t class_name[] = L"zandroval_test_painted";

LRESULT CALLBACK painted_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        // Set at the first message that carries the creation parameter. Until then the pointer
        // read below is null, and it is used only in the paint and DPI cases.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<const PaintedWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    // A nonzero result reports the background as erased, so nothing is cleared before WM_PAINT
    // covers all four parts.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        // With odd sizes the extra column and row go to the right and bottom parts, matching x >=
        // w / 2 in colour_at.
        const int mx = client.right / 2, my = client.bottom / 2;
        const RECT parts[4] = {{0, 0, mx, my},
                               {mx, 0, client.right, my},
                               {mx, my, client.right, client.bottom},
                               {0, my, mx, client.bottom}};
        for (int i = 0; i < 4; ++i) {
            HBRUSH brush = CreateSolidBrush(window->options().quadrants[std::size_t(i)]);
            FillRect(dc, &parts[i], brush);
            DeleteObject(brush);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_DPICHANGED:
        if (window->options().follows_dpi_change) {
            RECT r{};
            const void* suggested = reinterpret_cast<const void*>(lparam);
            // With a sender set, lparam is an address inside that process, so the rectangle is
            // copied out of its memory. If the copy fails, the message is ignored.
            if (DWORD sender = window->dpi_sender()) {
                HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, sender);
                const bool read = process != nullptr && ReadProcessMemory(process, suggested, &r, sizeof(r), nullptr);
                if (process != nullptr) CloseHandle(process);
                if (!read) return 0;
            } else {
                r = *static_cast<const RECT*>(suggested);
            }
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

PaintedWindow::PaintedWindow(PaintedWindowOptions options)
    : options_(std::move(options)), window_([this] {
          WNDCLASSW wc{};
          wc.lpfnWndProc = painted_proc;
          wc.hInstance = GetModuleHandleW(nullptr);
          wc.lpszClassName = class_name;
          RegisterClassW(&wc);  // fails harmlessly when it exists already
          const RECT& r = options_.rect;
          DWORD ex_style = WS_EX_TOOLWINDOW | (options_.topmost ? WS_EX_TOPMOST : 0);
          HWND hwnd = CreateWindowExW(ex_style, class_name, options_.title.c_str(), WS_POPUP, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, this);
          // Shown without activation: Wine then leaves the X window unmanaged, and
          // destroying it does not wait two seconds for a window manager.
          if (hwnd != nullptr && options_.visible) {
              ShowWindow(hwnd, SW_SHOWNOACTIVATE);
              UpdateWindow(hwnd);
          }
          return hwnd;
      }) {}

COLORREF PaintedWindow::colour_at(int x, int y) const {
    const int w = options_.rect.right - options_.rect.left, h = options_.rect.bottom - options_.rect.top;
    // Example with the default 200 by 150 rectangle: the point (100, 75) lies right and bottom,
    // giving index 2, the bottom-right colour.
    const bool right = x >= w / 2, bottom = y >= h / 2;
    const int index = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
    return options_.quadrants[std::size_t(index)];
}

bool PaintedWindow::wait_until_on_screen(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const RECT& r = options_.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The middle of each quadrant, in the same top-left, clockwise order as quadrants. The screen
    // reads add the rectangle's origin to these points.
    const POINT centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    while (std::chrono::steady_clock::now() < deadline) {
        HDC screen = GetDC(nullptr);
        bool all = true;
        for (const POINT& p : centres) all = all && GetPixel(screen, r.left + p.x, r.top + p.y) == colour_at(p.x, p.y);
        ReleaseDC(nullptr, screen);
        if (all) return true;
        // Polls every 20 ms until all four colours match or the deadline passes.
        Sleep(20);
    }
    return false;
}

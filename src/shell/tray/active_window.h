#pragma once
// The window the tray menu's "Capture active window" takes: the last window in
// front that qualifies. By the time the command runs the click has moved the
// foreground (to the notification area at the press, to the tray's own window for
// the menu), so the window in front then is never the answer. Hotkey 1 does not
// use this: it takes the foreground window when it arrives.
//
// Portable over a small port; the Windows side follows the foreground with a
// window-event hook and feeds note_foreground_window.
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "workflow/overlay/canvas.h"
#include "workflow/overlay/targets.h"

// The notification area's windows, which a click on the icon brings to the front:
// the taskbars, the overflow flyout (Windows 11 hosts it in a XAML island) and, under
// Wine, its stand-alone tray window.
inline constexpr std::array<std::u16string_view, 5> notification_area_classes = {
    u"Shell_TrayWnd",
    u"Shell_SecondaryTrayWnd",
    u"NotifyIconOverflowWindow",
    u"TopLevelWindowForOverflowXamlIsland",
    u"__winex11_standalone_tray",
};

inline constexpr std::string_view no_active_window_text =
    "no window to capture: click into the window first, then use the menu";

// A window qualifies when the overlay would capture it live (visible, not
// minimised or cloaked, titled, not the desktop, on the desktop's area), it
// belongs to another process, and it is none of the notification area's.
bool qualifies_as_active_window(const WindowFacts& facts, const CanvasLayout& desktop);

struct ActiveWindowPort {
    // What the platform says about a window now; a window that is gone is not visible.
    std::function<WindowFacts(WindowHandle)> facts;
    // The monitors as they are now; an error when there are none.
    std::function<Result<CanvasLayout>()> desktop;
};

// The last qualifying window seen in front.
struct ActiveWindowTracker {
    std::optional<WindowHandle> last;
};

// A window came to the front (or was in front when following began): kept when it
// qualifies; otherwise the one kept before stays.
void note_foreground_window(ActiveWindowTracker& tracker, WindowHandle window, const ActiveWindowPort& port);

// The kept window when it still qualifies now.
std::optional<WindowHandle> window_to_capture(const ActiveWindowTracker& tracker, const ActiveWindowPort& port);

struct ActiveWindowCapture {
    // MonitorFromWindow, the primary monitor when none holds it.
    std::function<MonitorHandle(WindowHandle)> monitor_of;
    // Whether still captures read the screen (the GDI stand-in): the window must
    // then lie on top of everything.
    std::function<bool()> capture_reads_screen;
    std::function<void(WindowHandle)> bring_to_front;
    // run_capture_flow of the window on the monitor, with no style index.
    std::function<Status(WindowHandle, MonitorHandle)> run_capture_flow;
};

// The menu's command: the window to capture, brought to the front where the
// capture reads the screen, then the capture flow on it. With none, nothing is
// captured and the error says to click into the window first.
Status capture_last_active_window(const ActiveWindowTracker& tracker, const ActiveWindowPort& port,
                                  const ActiveWindowCapture& capture);

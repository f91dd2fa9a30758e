#pragma once
// Opening a clipboard that another program holds for a moment. Clipboard history,
// the cloud clipboard, Remote Desktop and clipboard managers open the clipboard
// right after every change to read it, so an open that lands in that moment (a
// picker choice just after the auto-copy) is refused with access denied. Such an
// open is tried again about every 25 ms for up to one second; any other failure
// ends it at once. The clock and the sleeper are parameters so tests run the rule
// without waiting.
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/base/error.h"

inline constexpr std::chrono::milliseconds clipboard_retry_interval{25};
inline constexpr std::chrono::milliseconds clipboard_retry_limit{1000};

// ERROR_ACCESS_DENIED: the answer of an open while another window has the
// clipboard open.
inline constexpr std::uint32_t clipboard_held_code = 5;

struct ClipboardRetryTiming {
    // A monotonic clock.
    std::function<std::chrono::nanoseconds()> now;
    std::function<void(std::chrono::nanoseconds)> sleep;
};

// True when a failed open says that another program holds the clipboard.
bool is_clipboard_held(const Error& error);

// Calls try_open until it succeeds or fails with another error, or until it is
// still held when 1 s has passed since the first try; a failure is returned as
// try_open answered it. The tries are clipboard_retry_interval apart (the last
// sleep is cut so the final try comes at the limit).
Status open_clipboard_retrying(const std::function<Status()>& try_open, const ClipboardRetryTiming& timing);

/*
 * Decides whether a failed open means the clipboard is only held for a moment, and retries such
 * opens on an injected clock and sleeper.
 */
#include "core/output/clipboard_retry.h"

#include <algorithm>

bool is_clipboard_held(const Error& error) {
    return error.code_kind == ErrorCodeKind::Win32 && error.code == clipboard_held_code;
}

Status open_clipboard_retrying(const std::function<Status()>& try_open, const ClipboardRetryTiming& timing) {
    const std::chrono::nanoseconds start = timing.now();
    for (;;) {
        Status opened = try_open();
        if (opened || !is_clipboard_held(opened.error())) return opened;
        const std::chrono::nanoseconds waited = timing.now() - start;
        if (waited >= clipboard_retry_limit) return opened;
        // The last sleep is cut: waited 990 ms gives min(25, 10) = 10 ms, so the final try lands
        // at the limit.
        timing.sleep(std::min<std::chrono::nanoseconds>(clipboard_retry_interval, clipboard_retry_limit - waited));
    }
}

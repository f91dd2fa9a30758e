#pragma once
// Another owner of the clipboard, as clipboard history or a clipboard manager is
// for a moment after every change: a message-only window on a thread of its own
// opens the clipboard and keeps it open. Only an open with an owner window keeps
// other opens out (they then fail with ERROR_ACCESS_DENIED); an open with no
// window does not, under Wine.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/gate.h"

class ClipboardHolder {
public:
    // Returns once the clipboard is open (or the open failed: see held). It stays
    // open for hold, or, without one, until the holder ends.
    explicit ClipboardHolder(std::optional<std::chrono::milliseconds> hold = std::nullopt);
    // Closes the clipboard if it is still open and ends the thread.
    ~ClipboardHolder();
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    // The holder's open succeeded.
    bool held() const { return held_; }
    // The holder has let the clipboard go (set just before it closes it, so an open
    // elsewhere that succeeded sees it set).
    bool released() const { return released_; }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> stop_{false};
    Gate opened_;
    std::thread thread_;
};

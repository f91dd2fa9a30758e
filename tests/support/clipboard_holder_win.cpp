/*
 * A thread creates a message-only window, opens the clipboard through it and opens the gate, then
 * holds until stop_ is set or the hold runs out; the destructor sets stop_ and joins.
 */
#include "support/clipboard_holder_win.h"

ClipboardHolder::ClipboardHolder(std::optional<std::chrono::milliseconds> hold) {
    thread_ = std::thread([this, hold] {
        HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        held_ = window != nullptr && OpenClipboard(window);
        const auto start = std::chrono::steady_clock::now();
        // Opened whether or not the open succeeded, so the constructor's wait always returns.
        opened_.open();
        if (held_) {
            while (!stop_ && (!hold || std::chrono::steady_clock::now() - start < *hold)) Sleep(5);
            released_ = true;  // before the close, so no other open can come first
            CloseClipboard();
        }
        if (window != nullptr) DestroyWindow(window);
    });
    opened_.wait();
}

ClipboardHolder::~ClipboardHolder() {
    stop_ = true;
    thread_.join();
}

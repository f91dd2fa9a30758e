#pragma once
// What this process holds of the tray's two hotkeys. Live state: start-up sets it,
// a takeover or a give-back changes it, and the tray's tooltip, menu and PrtScn
// item and the settings window read it. Main thread only.
#include <functional>

struct HeldHotkeys {
    bool printscreen = false;    // hotkey 2, PrtScn
    bool active_window = false;  // hotkey 1, Ctrl+Alt+S
    friend bool operator==(const HeldHotkeys&, const HeldHotkeys&) = default;
};

// Nothing is held until a tray run publishes what it registered.
HeldHotkeys held_hotkeys();
// Replaces the record; the listener hears of it when it changed.
void publish_held_hotkeys(HeldHotkeys held);
// The same for PrtScn alone, after a takeover or a give-back.
void publish_printscreen_held(bool held);
// The one listener (the tray's tooltip); an empty function removes it.
void listen_to_held_hotkeys(std::function<void(const HeldHotkeys&)> listener);

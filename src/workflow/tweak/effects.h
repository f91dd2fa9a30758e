#pragma once
// What the tweak editor's window does after a handler or a command.
#include <optional>

#include "core/base/error.h"

struct TweakEffects {
    bool repaint = false;        // InvalidateRect of the whole client, no erasing
    bool close = false;          // DestroyWindow; the state's outcome is the editor's answer
    bool capture_mouse = false;  // SetCapture
    bool release_mouse = false;  // ReleaseCapture
    bool foreground = false;     // SetForegroundWindow (a re-shoot came back empty)
    // A command's failure for the error box; the editor stays open, and its line on
    // standard error has already been printed. The editor's handlers show it through
    // their services, so what they hand the window never holds one.
    std::optional<Error> error = std::nullopt;
    friend bool operator==(const TweakEffects&, const TweakEffects&) = default;
};

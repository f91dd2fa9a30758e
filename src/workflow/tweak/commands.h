#pragma once
// The twelve commands of the editor's controls and keys.
#include <cstddef>
#include <optional>

#include "core/base/error.h"
#include "workflow/tweak/services.h"
#include "workflow/tweak/state.h"

// What the window does after a command.
struct TweakEffects {
    bool repaint = false;  // InvalidateRect of the whole client, no erasing
    bool close = false;    // DestroyWindow: the editor ends with no outcome
    // An error to show in the error box; the editor stays open. Its line on
    // standard error has already been printed.
    std::optional<Error> error;
};

// Performs kind with its index. Finishing commands (Copy, Save, Editor) close the
// editor once their output exists; when nothing was produced (export refused, or
// neither the file nor the clipboard written) they print "save failed: {:#}",
// return the error and leave the editor open with its edits, and last_style is not
// written. Text recognition failing prints "ocr failed: {:#}" and changes nothing.
TweakEffects run_tweak_command(TweakState& state, const TweakServices& services, TweakCommand kind,
                               std::size_t index);

#pragma once
// The twelve commands of the editor's controls and keys.
#include <cstddef>
#include <optional>

#include "core/base/error.h"
#include "workflow/tweak/effects.h"
#include "workflow/tweak/services.h"
#include "workflow/tweak/state.h"

// Performs kind with its index; the effects are a repaint, a close or an error.
// Finishing commands (Copy, Save, Editor) close the editor, with no outcome, once
// their output exists; when nothing was produced (export refused, or neither the
// file nor the clipboard written) they print "save failed: {:#}", return the error
// and leave the editor open with its edits, and last_style is not written. Text
// recognition failing prints "ocr failed: {:#}" and changes nothing.
TweakEffects run_tweak_command(TweakState& state, const TweakServices& services, TweakCommand kind, std::size_t index);

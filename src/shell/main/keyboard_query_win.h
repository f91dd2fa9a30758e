#pragma once
// The keyboard query of the AltGr rule over the user's installed layouts (_win.cpp only).
#include "shell/main/altgr_rule.h"

// GetKeyboardLayoutList for the layouts, ToUnicodeEx of S with Ctrl and Alt down
// for each.
KeyboardQuery system_keyboard_query();

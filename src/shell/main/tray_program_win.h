#pragma once
// The tray program: start-up steps after process preparation and the tray loop,
// wired to the platform (_win.cpp only).
#include "core/base/error.h"
#include "shell/main/altgr_rule.h"

// Runs until Quit; fails when another tray runs, Ctrl+Alt+S is taken or the tray
// window cannot be made. The keyboard is the system's layouts.
Status run_tray();
// The same over another keyboard query.
Status run_tray(KeyboardQuery keyboard);

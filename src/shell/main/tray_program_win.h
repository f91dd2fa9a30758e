#pragma once
// The tray program: start-up steps after process preparation and the tray loop,
// wired to the platform (_win.cpp only).
#include "core/base/error.h"

// Runs until Quit; fails when Ctrl+Alt+S is taken or the tray window cannot be made.
Status run_tray();

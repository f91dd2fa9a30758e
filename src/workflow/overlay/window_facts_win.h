#pragma once
// The desktop as the overlay's target filter sees it, for others that apply the
// same rule (_win.cpp only). Defined beside the overlay's enumeration.
#include <windows.h>

#include <vector>

#include "workflow/overlay/canvas.h"
#include "workflow/overlay/targets.h"

// The facts of one top-level window now; a window that is gone comes out invisible.
WindowFacts window_facts(HWND window);
// Every monitor whose information can be read, in enumeration order.
std::vector<MonitorEntry> display_monitors();

#pragma once
// The open pin windows of the calling thread, in creation order. Every pin enters
// when it is created and leaves when its window is destroyed. Destroying a pin
// changes the list, so code that closes pins walks a copy of it.
#include <vector>

#include "core/base/handles.h"

void add_pin_window(WindowHandle window);
// Removes every entry equal to window.
void remove_pin_window(WindowHandle window);
// A copy of the list.
std::vector<WindowHandle> pin_windows();

#include "workflow/pin/list.h"

#include <algorithm>

namespace {

// Per thread: a pin is served by the loop of the thread that made it.
std::vector<WindowHandle>& open_pins() {
    thread_local std::vector<WindowHandle> pins;
    return pins;
}

}  // namespace

void add_pin_window(WindowHandle window) { open_pins().push_back(window); }

void remove_pin_window(WindowHandle window) { std::erase(open_pins(), window); }

std::vector<WindowHandle> pin_windows() { return open_pins(); }

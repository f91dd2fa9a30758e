#pragma once
// Window lookup by title. Declared for portable callers; defined in window_win.cpp.
#include <optional>
#include <string>
#include <string_view>

#include "core/base/handles.h"

// The window's title as UTF-8; empty when it has none or cannot be read. Unpaired
// surrogates become U+FFFD.
std::string window_title(WindowHandle window);

// The first visible top-level window, in the order the system enumerates them,
// whose non-empty title contains text, both compared after full Unicode
// lower-casing (so "NOTE" finds "Untitled - Notepad" and "ÉTÉ" finds "été").
// An empty text finds the first visible window with a title.
std::optional<WindowHandle> find_window_by_title(std::string_view text);

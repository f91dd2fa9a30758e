#pragma once
// The per-window test of the title lookup, apart from the enumeration.
#include <optional>
#include <string>
#include <string_view>

#include "core/base/handles.h"

// The enumeration state: the search text already lowercased, and the match so far.
struct WindowSearch {
    std::string text;
    std::optional<WindowHandle> found;
};

WindowSearch start_window_search(std::string_view text);

// One visible window with its title: stores it and answers false (stop) when its
// lowercased, non-empty title contains the search text; otherwise answers true.
bool offer_window(WindowSearch& search, WindowHandle window, std::string_view title);

#include "core/window/match.h"

#include "core/base/lowercase.h"

WindowSearch start_window_search(std::string_view text) { return {lowercase_full(text), std::nullopt}; }

bool offer_window(WindowSearch& search, WindowHandle window, std::string_view title) {
    if (title.empty()) return true;
    // Both sides are well-formed UTF-8, so a byte-wise find never matches inside a
    // character: it is the character-wise contiguous match.
    if (lowercase_full(title).find(search.text) == std::string::npos) return true;
    search.found = window;
    return false;
}

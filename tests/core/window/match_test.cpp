#include "core/window/match.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Offers visible windows in order, as the enumeration does, until one matches.
std::optional<WindowHandle> search(std::string_view text, const std::vector<std::pair<int, std::string>>& windows) {
    WindowSearch state = start_window_search(text);
    for (const auto& [id, title] : windows)
        if (!offer_window(state, WindowHandle(id), title)) break;
    return state.found;
}

}  // namespace

TEST(WindowSearch, MatchesContiguousTextIgnoringCase) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    const std::vector<std::pair<int, std::string>> windows = {
        {1, ""},  // an empty title never matches
        {2, "Untitled - Notepad"},
        {3, "Les \u00e9t\u00e9s grecs \u039f\u0394\u039f\u03a3"},
        {4, "untitled - notepad (2)"},  // a later match is never looked at
    };
    const Case cases[] = {
        {"NOTE", 2},
        {"", 2},                          // empty text: the first titled window
        {"\u00c9T\u00c9", 3},             // ÉTÉ finds été
        {"\u03bf\u03b4\u03bf\u03c2", 3},  // οδος finds ΟΔΟΣ (final sigma on both sides)
        {"\u03bf\u03b4\u03bf\u03c3", std::nullopt},
        {"(2)", 4},
        {"pad (2", 4},
        {"Untitled  -", std::nullopt},  // no trimming or collapsing of spaces
        {"notepadx", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<WindowHandle> found = search(c.text, windows);
        std::optional<WindowHandle> expected;
        if (c.expected) expected = WindowHandle(*c.expected);
        EXPECT_EQ(found, expected) << c.text;
    }
}

TEST(WindowSearch, StopsAtTheFirstMatch) {
    WindowSearch state = start_window_search("Pad");
    EXPECT_TRUE(offer_window(state, WindowHandle(7), "Paint"));
    EXPECT_FALSE(state.found.has_value());
    EXPECT_FALSE(offer_window(state, WindowHandle(8), "Notepad"));
    EXPECT_EQ(state.found, WindowHandle(8));
}

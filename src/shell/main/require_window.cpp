/*
 * Turns an empty title lookup into the developer commands' shared "no visible window" error.
 */
#include "shell/main/require_window.h"

#include <fmt/format.h>

#include "shell/main/cli.h"

Result<WindowHandle> require_window(std::optional<WindowHandle> found, std::string_view title) {
    if (!found) return fail(fmt::format("no visible window matching {}", quote_text(title)));
    return *found;
}

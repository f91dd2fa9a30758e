#pragma once
// "--once": one capture through the after-capture flow, the overlay or the tweak
// editor. The options are read here, without the platform; once_command_win.cpp
// runs what they ask for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"

struct OnceOptions {
    WindowHandle target = WindowHandle::none;  // the foreground window unless --window names one
    std::optional<std::size_t> pick;           // zero-based style index
    bool overlay = false;
    bool tweak = false;
};

// An unsigned 64-bit decimal: an optional leading "+", then digits only. Errors
// "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type".
Result<std::uint64_t> parse_unsigned_decimal(std::string_view text);

// Reads the operands after "--once" from left to right; "--window" looks its title
// up at once with find_window. A later --window or --pick replaces an earlier one.
Result<OnceOptions> parse_once_options(std::span<const std::string> operands, WindowHandle foreground,
                                       const std::function<std::optional<WindowHandle>(std::string_view)>& find_window);

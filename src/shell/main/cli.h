#pragma once
// Portable pieces of the developer command line: quoting of operands in messages,
// the usage text and the unknown-argument error.
#include <string>
#include <string_view>

#include "core/base/error.h"

// The text in double quotes with backslash escapes for quotes, backslashes and
// control characters, as the command line's messages show operands.
std::string quote_text(std::string_view text);

inline constexpr std::string_view usage_text =
    "usage: zandroval [--once [--window <title-substring>] [--pick <1-6>] [--overlay] | "
    "--take-printscreen | --restore-printscreen]";

// "unknown argument {}; usage: ..." with the argument quoted.
Error unknown_argument_error(std::string_view argument);

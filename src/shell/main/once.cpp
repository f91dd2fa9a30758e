/*
 * Parses the "--once" operands into OnceOptions. It uses parse_unsigned_decimal for the --pick
 * number and require_window for each --window title as it is met, so the first bad operand decides
 * the error.
 */
#include "shell/main/once.h"

#include <limits>

#include <fmt/format.h>

#include "shell/main/cli.h"
#include "shell/main/require_window.h"

Result<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
    if (text.empty()) return fail("cannot parse integer from empty string");
    // A lone "+" leaves no digits and gives the invalid-digit error, not the empty-string one.
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    if (digits.empty()) return fail("invalid digit found in string");
    std::uint64_t value = 0;
    // The first problem from the left decides the reason.
    for (char c : digits) {
        if (c < '0' || c > '9') return fail("invalid digit found in string");
        auto digit = static_cast<std::uint64_t>(c - '0');
        // The check comes before the multiply: value * 10 + digit fits exactly when value <= (max
        // - digit) / 10. Example: value 1844674407370955161 with digit 5 passes and gives the
        // maximum; with digit 6 the bound is 1844674407370955160, so it fails.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return fail("number too large to fit in target type");
        value = value * 10 + digit;
    }
    return value;
}

Result<OnceOptions> parse_once_options(
    std::span<const std::string> operands, WindowHandle foreground,
    const std::function<std::optional<WindowHandle>(std::string_view)>& find_window) {
    OnceOptions options;
    // With no --window, the target stays the foreground window passed in.
    options.target = foreground;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const std::string& operand = operands[i];
        if (operand == "--window") {
            // The value's presence is checked before ++i, so a trailing flag never reads past the
            // end.
            if (i + 1 >= operands.size()) return fail("--window needs a title substring");
            const std::string& title = operands[++i];
            Result<WindowHandle> window = require_window(find_window(title), title);
            if (!window) return fail(std::move(window).error());
            options.target = *window;
        } else if (operand == "--pick") {
            if (i + 1 >= operands.size()) return fail("--pick needs a number");
            Result<std::uint64_t> number = parse_unsigned_decimal(operands[++i]);
            // The parser's reason is kept under the flag's own message.
            if (!number) return fail(make_error("--pick needs a number", std::move(number).error()));
            // The user counts from 1; 0 means the first style too.
            options.pick = static_cast<std::size_t>(*number == 0 ? 0 : *number - 1);
        } else if (operand == "--overlay") {
            options.overlay = true;
        } else if (operand == "--tweak") {
            options.tweak = true;
        } else {
            // Any other operand, including a bare positional one, stops parsing.
            return fail(fmt::format("unknown flag {}", quote_text(operand)));
        }
    }
    return options;
}

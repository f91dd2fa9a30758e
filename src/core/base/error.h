#pragma once
// The program's error value: a message with a chain of context texts, and, for a
// platform failure, its numeric code. Nothing throws across module boundaries;
// every operation that can fail returns Result<T>.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

enum class ErrorCodeKind : std::uint8_t { None, Win32, HResult };

// What an error means to whoever reports it: a failure of the capture itself, an
// operation the user called off (reported as such, with no error box), or a failure
// of a step after the picture was taken (saving it, copying its text, a recording),
// which is reported with its own context alone. Survives added contexts.
enum class ErrorKind : std::uint8_t { Failure, Cancelled, LaterStep };

struct Error {
    // chain[0] is the outermost text, chain.back() the underlying error.
    std::vector<std::string> chain;
    ErrorCodeKind code_kind = ErrorCodeKind::None;
    // A Win32 error code or an HRESULT (as its 32-bit pattern), by code_kind.
    std::uint32_t code = 0;
    ErrorKind kind = ErrorKind::Failure;

    // Wraps this error in an outer context text.
    Error context(std::string_view text) &&;
    Error context(std::string_view text) const&;

    const std::string& outermost() const { return chain.front(); }
    bool is_cancelled() const { return kind == ErrorKind::Cancelled; }
    bool is_later_step() const { return kind == ErrorKind::LaterStep; }

    friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = Result<void>;

// An error with one text and no cause.
Error make_error(std::string message);
// An error whose cause is another error.
Error make_error(std::string message, Error cause);
// A platform error: the system's message (already composed, with its code in the
// form the platform uses) and the code itself.
Error make_platform_error(std::string full_message, ErrorCodeKind kind, std::uint32_t code);
// The user called the operation off: the error "cancelled" of kind Cancelled.
Error make_cancelled_error();
// The same error, marked as a failure of a step after the capture (kind LaterStep);
// a cancelled error stays cancelled.
Error as_later_step(Error error);

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(make_error(std::move(message))); }
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

// Adds a context text to a failed result on its way up.
template <class T>
Result<T> with_context(Result<T> result, std::string_view text) {
    if (!result) return std::unexpected(std::move(result).error().context(text));
    return result;
}

// The one-line form: the outermost text, then ": " and each cause in turn.
std::string one_line(const Error& error);
// The report form written by the program's entry point when main fails:
// "Error: " outermost, then "Caused by:" and the causes; ends with a line feed.
std::string report_form(const Error& error);

// "{}" prints the outermost text; "{:#}" prints the one-line form.
template <>
struct fmt::formatter<Error> {
    bool alternate = false;
    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == '#') {
            alternate = true;
            ++it;
        }
        return it;
    }
    auto format(const Error& error, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", alternate ? one_line(error) : error.outermost());
    }
};

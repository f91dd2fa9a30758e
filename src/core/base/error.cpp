/*
 * Builds and prints Error values: each context goes to the front of chain, so chain reads
 * outermost first, and kind, code_kind and code pass through added contexts unchanged.
 */
#include "core/base/error.h"

Error Error::context(std::string_view text) && {
    chain.insert(chain.begin(), std::string(text));
    return std::move(*this);
}

// Copies so the original keeps its chain, then wraps the copy.
Error Error::context(std::string_view text) const& {
    Error copy = *this;
    return std::move(copy).context(text);
}

Error make_error(std::string message) {
    Error error;
    error.chain.push_back(std::move(message));
    return error;
}

// The new message becomes chain[0], the outermost text.
Error make_error(std::string message, Error cause) { return std::move(cause).context(message); }

Error make_platform_error(std::string full_message, ErrorCodeKind kind, std::uint32_t code) {
    Error error = make_error(std::move(full_message));
    error.code_kind = kind;
    error.code = code;
    return error;
}

Error make_cancelled_error() {
    Error error = make_error("cancelled");
    error.kind = ErrorKind::Cancelled;
    return error;
}

Error as_later_step(Error error) {
    if (!error.is_cancelled()) error.kind = ErrorKind::LaterStep;
    return error;
}

std::string one_line(const Error& error) {
    std::string out;
    for (size_t i = 0; i < error.chain.size(); ++i) {
        // {"save failed", "access denied"} gives "save failed: access denied".
        if (i > 0) out += ": ";
        out += error.chain[i];
    }
    return out;
}

namespace {

// Appends text, indenting every continuation line by `indent` spaces.
void append_indented(std::string& out, std::string_view text, size_t indent) {
    for (char c : text) {
        out += c;
        if (c == '\n') out.append(indent, ' ');
    }
}

}  // namespace

std::string report_form(const Error& error) {
    std::string out = "Error: ";
    // An empty chain gives just "Error: " and a line feed.
    if (!error.chain.empty()) out += error.chain[0];
    if (error.chain.size() > 1) {
        out += "\n\nCaused by:";
        size_t causes = error.chain.size() - 1;
        for (size_t i = 1; i < error.chain.size(); ++i) {
            out += '\n';
            // A single cause is indented 4 spaces; several causes are numbered from 0.
            if (causes == 1) {
                out += "    ";
                append_indented(out, error.chain[i], 4);
            } else {
                // The index right-aligned in 5 plus ": " makes 7 characters, e.g. "    0: ", so
                // continuation lines indented by 7 line up with the text.
                out += fmt::format("{:>5}: ", i - 1);
                append_indented(out, error.chain[i], 7);
            }
        }
    }
    out += '\n';
    return out;
}

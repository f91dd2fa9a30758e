/*
 * Formats command-line messages. quote_text wraps an operand in double quotes and escapes quotes,
 * backslashes and control bytes, so that odd input shows visibly. unknown_argument_error combines
 * that quoting with the usage text.
 */
#include "shell/main/cli.h"

#include <fmt/format.h>

std::string quote_text(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += fmt::format("\\u{{{:x}}}", c);
            } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                // C1 control characters (U+0080..U+009F) are escaped too.
                out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
                // Skips the continuation byte that was just escaped.
                ++i;
            } else {
                // Every other byte, including the rest of any multi-byte UTF-8 sequence, is copied
                // unchanged.
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

Error unknown_argument_error(std::string_view argument) {
    // The argument is quoted, so spaces or control characters in it stay visible.
    return make_error(fmt::format("unknown argument {}; {}", quote_text(argument), usage_text));
}

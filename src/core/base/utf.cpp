/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and encoding it again in
 * the other form. Each decoder takes a strict flag: strict stops with false at the first bad
 * input, lossy writes U+FFFD and goes on. The public functions are thin wrappers that choose the
 * flag and the output string, and the strict ones drop any partial output on failure.
 */
#include "core/base/utf.h"

#include <cstdint>

namespace {

constexpr char32_t replacement = 0xFFFD;

// Input is at most U+10FFFF. U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// U+1F600 less 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D and 0xF600 & 0x3FF is 0x200, giving D83D
// DE00.
void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// Decodes UTF-16; returns false on the first unpaired surrogate when strict.
bool decode_utf16(std::u16string_view text, std::string& out, bool strict) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A pair counts only when a high surrogate is followed directly by a low one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) return false;
            c = replacement;
        }
        append_utf8(out, c);
    }
    return true;
}

// Decodes UTF-8 after the maximal-subpart rule of Unicode; false on the first
// ill-formed sequence when strict.
bool decode_utf8(std::string_view text, std::u16string& out, bool strict) {
    size_t i = 0;
    while (i < text.size()) {
        auto b = std::uint8_t(text[i]);
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        int need = 0;
        char32_t c = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        // C0 and C1 would only start overlong forms, F5 and above would exceed U+10FFFF, and a
        // lone continuation byte 80 to BF also lands in the else branch.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            // These bounds hold for the first continuation byte only: E0 and F0 rule out overlong
            // forms, ED rules out surrogates, F4 caps at U+10FFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            if (strict) return false;
            out += char16_t(replacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < text.size()) {
            auto t = std::uint8_t(text[j]);
            if (t < lo || t > hi) break;
            c = (c << 6) | (t & 0x3F);
            lo = 0x80;
            hi = 0xBF;
            ++j;
            ++got;
        }
        // One U+FFFD stands for the lead byte and the continuation bytes it accepted. The
        // offending byte is read again as a new start, so E2 82 41 gives U+FFFD then 'A'.
        if (got < need) {
            if (strict) return false;
            out += char16_t(replacement);
            i = j;
            continue;
        }
        append_utf16(out, c);
        i = j;
    }
    return true;
}

}  // namespace

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text) {
    std::string out;
    if (!decode_utf16(text, out, true)) return std::nullopt;
    return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string out;
    decode_utf16(text, out, false);
    return out;
}

std::optional<std::u16string> utf8_to_utf16_strict(std::string_view text) {
    std::u16string out;
    if (!decode_utf8(text, out, true)) return std::nullopt;
    return out;
}

std::u16string utf8_to_utf16_lossy(std::string_view text) {
    std::u16string out;
    decode_utf8(text, out, false);
    return out;
}

// Decodes into scratch only to get the verdict.
bool is_valid_utf16(std::u16string_view text) {
    std::string scratch;
    return decode_utf16(text, scratch, true);
}

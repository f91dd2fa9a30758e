/*
 * Lowercases by code point: UTF-8 is widened to UTF-16 and then to code points, each capital sigma
 * takes its final or small form from its neighbours, any other code point takes its expansion,
 * else its run's offset, else itself, and the result goes back the same way.
 */
#include "core/base/lowercase.h"

#include <algorithm>

#include "core/base/lowercase_table.h"
#include "core/base/utf.h"

namespace {

constexpr char32_t capital_sigma = 0x03A3;
constexpr char32_t small_sigma = 0x03C3;
constexpr char32_t final_sigma = 0x03C2;

template <class Entry>
const Entry* find_range(const Entry* begin, std::size_t count, char32_t code) {
    const Entry* end = begin + count;
    // Binary search for the last entry whose first is not above code: against a range 0x41 to
    // 0x5A, code 0x60 lands on it and then fails the last check.
    const Entry* it = std::upper_bound(begin, end, code, [](char32_t c, const Entry& e) { return c < e.first; });
    if (it == begin) return nullptr;
    --it;
    return code <= it->last ? it : nullptr;
}

bool has_class(char32_t code, SigmaClass kind) {
    const SigmaClassRange* range = find_range(sigma_class_ranges, sigma_class_range_count, code);
    // A code point in no range has neither class.
    return range != nullptr && range->kind == kind;
}

bool is_case_ignorable(char32_t code) { return has_class(code, SigmaClass::case_ignorable); }
bool is_cased(char32_t code) { return has_class(code, SigmaClass::cased); }

// Capital sigma at i is final when a cased letter precedes it and none follows,
// stepping over case-ignorable characters (apostrophes, combining marks) both ways.
bool is_final_sigma(std::u32string_view text, std::size_t i) {
    std::size_t j = i;
    while (j > 0 && is_case_ignorable(text[j - 1])) --j;
    // With nothing cased before it, as in a lone capital sigma, the small form is taken.
    if (j == 0 || !is_cased(text[j - 1])) return false;
    std::size_t k = i + 1;
    while (k < text.size() && is_case_ignorable(text[k])) ++k;
    return k == text.size() || !is_cased(text[k]);
}

void append_lowercase(std::u32string& out, char32_t code) {
    const LowerExpansion* expansions_end = lower_expansions + lower_expansion_count;
    const LowerExpansion* expansion =
        std::find_if(lower_expansions, expansions_end, [code](const LowerExpansion& e) { return e.code == code; });
    // Expansions are checked first, so a code point listed there never reaches the runs.
    if (expansion != expansions_end) {
        out.append(expansion->lower, std::size_t(expansion->length));
        return;
    }
    const LowerRun* run = find_range(lower_runs, lower_run_count, code);
    // Only every stride-th code point from first shifts; with stride 2, first + 1 stays unchanged.
    if (run != nullptr && (code - run->first) % char32_t(run->stride) == 0) {
        out.push_back(char32_t(std::int32_t(code) + run->delta));
        return;
    }
    out.push_back(code);
}

std::u32string code_points_from_utf16(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        // A high surrogate followed by a low one combines, e.g. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600; an unpaired surrogate is kept as its own code point.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

std::u16string utf16_from_code_points(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t code : text) {
        if (code >= 0x10000) {
            code -= 0x10000;
            // The reverse split: 0x1F600 - 0x10000 = 0xF600 gives high 0xD83D and low 0xDE00.
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

}  // namespace

std::u32string lowercase_code_points(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Sigma is settled before the tables, since its form depends on the surrounding letters.
        if (text[i] == capital_sigma) out.push_back(is_final_sigma(text, i) ? final_sigma : small_sigma);
        else append_lowercase(out, text[i]);
    }
    return out;
}

std::string lowercase_full(std::string_view text) {
    std::u32string lowered = lowercase_code_points(code_points_from_utf16(utf8_to_utf16_lossy(text)));
    return utf16_to_utf8_lossy(utf16_from_code_points(lowered));
}

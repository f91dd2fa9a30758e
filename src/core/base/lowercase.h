#pragma once
// Full Unicode lower-casing, for comparisons that ignore case: every character
// takes its full lowercase mapping (U+0130 becomes "i" and U+0307, so a text can
// grow), and capital sigma becomes final sigma at the end of a word, small sigma
// elsewhere.
#include <string>
#include <string_view>

// Code points in, code points out.
std::u32string lowercase_code_points(std::u32string_view text);

// UTF-8 in, UTF-8 out; ill-formed input sequences become U+FFFD first.
std::string lowercase_full(std::string_view text);

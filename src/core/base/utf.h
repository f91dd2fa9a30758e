#pragma once
// UTF-8 <-> UTF-16 conversion. Portable code holds UTF-16 as std::u16string (wchar_t
// is 32-bit on Linux); native paths and window titles are any sequence of UTF-16
// units, so both directions come in a strict and a lossy (U+FFFD) form.
#include <optional>
#include <string>
#include <string_view>

// Fails (nullopt) on an unpaired surrogate.
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);
// Fails (nullopt) on ill-formed UTF-8.
std::optional<std::u16string> utf8_to_utf16_strict(std::string_view text);
// Ill-formed sequences become U+FFFD (one per maximal ill-formed subpart).
std::u16string utf8_to_utf16_lossy(std::string_view text);
// True when the UTF-16 text holds no unpaired surrogate.
bool is_valid_utf16(std::u16string_view text);

#pragma once
// Whether Ctrl+Alt+S may be taken as a global hotkey. Windows reports AltGr as
// Ctrl+Alt, so on layouts where AltGr+S types a letter (Polish "ś") the hotkey
// would swallow that letter in every program.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What one keyboard layout types for S with Ctrl and Alt down: the translation's
// result (below 0 a dead key, 0 nothing, above 0 the number of UTF-16 units) and
// the units it wrote.
struct CtrlAltSAnswer {
    int result = 0;
    std::u16string units;
};

// The user's keyboard layouts (opaque identifiers) and the answer of each.
struct KeyboardQuery {
    std::function<std::vector<std::uintptr_t>()> layouts;
    std::function<CtrlAltSAnswer(std::uintptr_t layout)> ctrl_alt_s;
};

inline constexpr std::string_view hotkey_left_free_line =
    "hotkey: Ctrl+Alt+S left free: AltGr+S types a letter on this keyboard";

// A dead key, or at least one written unit that is not a control character
// (below U+0020, or U+007F to U+009F).
bool types_a_character(const CtrlAltSAnswer& answer);

// true when any of the layouts types a character for AltGr+S: hotkey 1 then
// stays unregistered.
bool altgr_s_types_a_letter(const KeyboardQuery& keyboard);

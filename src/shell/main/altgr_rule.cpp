/*
 * Decides whether AltGr+S types text on any of the user's keyboard layouts, by checking each
 * layout's Ctrl+Alt+S translation.
 */
#include "shell/main/altgr_rule.h"

#include <algorithm>

namespace {

// C0 controls, DEL and the C1 range.
bool control_character(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

}  // namespace

bool types_a_character(const CtrlAltSAnswer& answer) {
    // A dead key counts, because it starts a character.
    if (answer.result < 0) return true;
    // Only the units the result counts were written; a longer buffer may hold
    // leftovers.
    std::size_t written = std::min<std::size_t>(std::size_t(answer.result), answer.units.size());
    return std::any_of(answer.units.begin(), answer.units.begin() + std::ptrdiff_t(written),
                       [](char16_t unit) { return !control_character(unit); });
}

bool altgr_s_types_a_letter(const KeyboardQuery& keyboard) {
    std::vector<std::uintptr_t> layouts = keyboard.layouts();
    // Stops at the first layout that types; an empty layout list gives false.
    return std::any_of(layouts.begin(), layouts.end(),
                       [&](std::uintptr_t layout) { return types_a_character(keyboard.ctrl_alt_s(layout)); });
}

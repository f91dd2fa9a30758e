#include "workflow/tweak/text_input.h"

#include <optional>

#include "core/base/utf.h"

namespace {

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// C0 controls, DEL and C1 controls: none of them is a character of a caption.
bool is_control(char16_t u) { return u < 32 || (u >= 127 && u <= 159); }

void append_units(std::string& text, std::u16string_view units) {
    if (std::optional<std::string> utf8 = utf16_to_utf8_strict(units)) text += *utf8;
}

}  // namespace

void erase_last_scalar(std::string& text) {
    // Continuation bytes are 10xxxxxx; the scalar starts at the last byte that is not.
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) return;
    }
}

void type_unit(std::string& text, char16_t& pending, char16_t unit) {
    const char16_t high = pending;
    pending = 0;
    if (is_high_surrogate(unit)) {
        pending = unit;  // an earlier unpaired high half is dropped
        return;
    }
    if (is_low_surrogate(unit)) {
        if (high != 0) append_units(text, std::u16string{high, unit});
        return;  // a low half without its high one is dropped
    }
    if (unit == 8) {
        erase_last_scalar(text);
        return;
    }
    if (is_control(unit)) return;
    append_units(text, std::u16string_view(&unit, 1));
}

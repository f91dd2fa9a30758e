#include "shell/main/keyboard_query_win.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace {

// Bit 2 of ToUnicodeEx's flags: leave the thread's keyboard state as it is
// (Windows 10 1607 and later; older systems ignore the bit).
constexpr UINT keep_keyboard_state = 4;

std::vector<std::uintptr_t> installed_layouts() {
    std::vector<std::uintptr_t> layouts;
    int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0) return layouts;
    std::vector<HKL> list(static_cast<std::size_t>(count));
    count = GetKeyboardLayoutList(count, list.data());
    for (int i = 0; i < count; ++i) layouts.push_back(reinterpret_cast<std::uintptr_t>(list[std::size_t(i)]));
    return layouts;
}

CtrlAltSAnswer ctrl_alt_s(std::uintptr_t layout) {
    HKL hkl = reinterpret_cast<HKL>(layout);
    // AltGr arrives as the left Ctrl and the right Alt together.
    BYTE state[256]{};
    for (int key : {VK_CONTROL, VK_MENU, VK_LCONTROL, VK_RMENU}) state[key] = 0x80;
    UINT scan = MapVirtualKeyExW('S', MAPVK_VK_TO_VSC, hkl);
    wchar_t buffer[8]{};
    int result = ToUnicodeEx('S', scan, state, buffer, int(std::size(buffer)), keep_keyboard_state, hkl);
    if (result < 0) {
        // Where the flag is ignored, the dead key now waits in this thread's
        // keyboard state; a second translation combines it and clears it.
        wchar_t scratch[8]{};
        ToUnicodeEx('S', scan, state, scratch, int(std::size(scratch)), keep_keyboard_state, hkl);
    }
    int written = std::clamp(result, 0, int(std::size(buffer)));
    CtrlAltSAnswer answer{.result = result, .units = {}};
    for (int i = 0; i < written; ++i) answer.units.push_back(char16_t(buffer[i]));
    return answer;
}

}  // namespace

KeyboardQuery system_keyboard_query() { return {.layouts = installed_layouts, .ctrl_alt_s = ctrl_alt_s}; }

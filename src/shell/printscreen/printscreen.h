#pragma once
// The PrtScn takeover: Snipping Tool's per-user PrtScn setting and hotkey 2.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/base/error.h"

inline constexpr std::uint32_t reg_dword = 4;
inline constexpr std::uint32_t reg_dword_big_endian = 5;

// Whether a value of PrintScreenKeyForSnippingEnabled gives the key to Snipping
// Tool: a 4-byte REG_DWORD (little-endian) or REG_DWORD_BIG_ENDIAN that is not
// zero; any other type or length also counts as owned.
bool snipping_owns_value(std::uint32_t type, std::span<const std::uint8_t> bytes);

// What the PrtScn item of the tray menu and the settings switch offer, and so do
// when used: each acts on what it shows.
enum class PrintScreenChoice : std::uint8_t { take_over, give_back };

// A process that holds the key offers to give it back, whatever the registry
// says. Otherwise the registry decides: Snipping Tool owning the key (or no
// telling) offers the takeover.
PrintScreenChoice printscreen_choice(bool held, bool snipping_owns);

// Does what the item or switch showed for held and snipping_owns: gives the key
// back, or takes it over. False only when a takeover did not end with the key held.
bool act_on_printscreen_choice(bool held, bool snipping_owns, const std::function<bool()>& take_over,
                               const std::function<void()>& give_back);

// Told when a takeover did not end with the key held.
inline constexpr std::string_view takeover_failed_text =
    "Zandroval could not take over PrtScn: another program holds it, or Windows still gives it to Snipping Tool.";

// The operations the takeover needs, so tests can replace them.
struct PrintScreenOps {
    std::function<Status(bool)> set_snipping;  // set_snipping_printscreen
    std::function<bool()> register_hotkey;     // hotkey 2; true when it was registered
    std::function<void()> unregister_hotkey;   // hotkey 2; failures ignored
    std::function<void(std::chrono::milliseconds)> sleep;
};

inline constexpr int printscreen_attempts = 20;
inline constexpr std::chrono::milliseconds printscreen_retry_pause{100};

// Switches the setting off (its error dropped), releases hotkey 2 if this thread
// holds it, then up to 20 registrations, each failure followed by a 100 ms pause.
// true when the key is held at the end.
bool take_over_printscreen(const PrintScreenOps& ops);
// Releases hotkey 2 (failures ignored) and switches the setting on (error dropped).
void give_back_printscreen(const PrintScreenOps& ops);

// The platform forms (printscreen_win.cpp), on the calling thread's hotkey 2.
// true gives PrtScn to Snipping Tool. Errors name the failed registry step.
Status set_snipping_printscreen(bool snipping);
// true when Snipping Tool has the key, or when that cannot be told.
bool snipping_owns_printscreen();
// These two also publish what is held afterwards (held.h).
bool take_over_printscreen();
void give_back_printscreen();
// Hotkey 2 on the calling thread: no window, MOD_NOREPEAT, VK_SNAPSHOT.
Status register_printscreen_hotkey();

#pragma once
// The tray program's start-up after process preparation: warm-up, hotkeys (with
// the PrtScn takeover question), tray window and icon, ready line, first-run
// balloon, then the tray loop. Portable over a services record.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "shell/main/altgr_rule.h"
#include "shell/printscreen/held.h"

// What claiming the tray's single-instance name gave.
enum class InstanceClaim {
    // This run holds the name until run_tray_program returns.
    held,
    // Another tray holds it (or, elevated, keeps this one from opening it).
    taken,
    // The claim failed otherwise: start-up goes on without it.
    unavailable,
};

struct TrayStartupServices {
    // Claims the name for this tray run; called first, before the warm-up.
    std::function<InstanceClaim()> claim_instance;
    // Creates the main thread's capture device; failures ignored.
    std::function<void()> warm_up;
    // Decides whether hotkey 1 is registered at all (AltGr+S may type a letter).
    KeyboardQuery keyboard;
    // Thread hotkeys 1 (Ctrl+Alt+S) and 2 (PrtScn); an error carries the platform code.
    std::function<Status()> register_active_window_hotkey;
    std::function<Status()> register_printscreen_hotkey;
    std::function<bool()> snipping_owns_printscreen;
    // The takeover question; true when the user answered Yes.
    std::function<bool()> ask_takeover;
    std::function<Status(bool)> set_snipping_printscreen;
    std::function<void(std::chrono::milliseconds)> sleep;
    // What start-up ended up holding, before the tray window and its icon exist.
    std::function<void(const HeldHotkeys&)> publish_held;
    // The hidden tray window with the command cell; its failure ends start-up.
    std::function<Status()> create_tray_window;
    // NIM_ADD of the notification icon; failures ignored.
    std::function<void()> add_icon;
    std::function<void(std::string_view)> print_line;
    // Whether the settings say the balloon was shown already.
    std::function<bool()> onboarded;
    std::function<void()> show_balloon;
    // Records onboarded = true in the settings file.
    std::function<void()> mark_onboarded;
    std::function<void()> run_loop;
};

// Start-up's error when another tray holds the instance claim.
inline constexpr std::string_view already_running_text = "Zandroval is already running in the tray";

inline constexpr std::string_view takeover_caption = "Zandroval \u2014 take over PrintScreen?";
extern const std::string_view takeover_question;

// "zandroval: ready — PrtScn {} | Ctrl+Alt+S = active window".
std::string ready_line(bool printscreen_held);

// Hotkey 2, asking to take the key over from Snipping Tool when registering it
// fails while Snipping Tool owns it. true when this thread holds the key.
bool acquire_printscreen(const TrayStartupServices& services);

// Runs start-up and the loop; fails only when another tray runs, Ctrl+Alt+S is
// taken or the tray window cannot be made.
Status run_tray_program(const TrayStartupServices& services);

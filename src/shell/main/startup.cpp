#include "shell/main/startup.h"

#include <fmt/format.h>

#include "shell/printscreen/printscreen.h"

const std::string_view takeover_question =
    "Windows currently routes the PrtScn key to Snipping Tool.\n\n"
    "Let Zandroval take it over? This flips one Windows setting (undo with zandroval "
    "--restore-printscreen). Win+Shift+S will still open Snipping Tool.\n\n"
    "If PrtScn still opens Snipping Tool afterwards (newer Windows builds ignore this setting), "
    "turn off \"Use the Print screen key to open screen capture\" in Settings > Bluetooth & "
    "devices > Keyboard.";

namespace {

constexpr std::string_view active_window_hotkey_taken = "Ctrl+Alt+S is already taken by another app";

}  // namespace

std::string ready_line(bool printscreen_held) {
    return fmt::format("zandroval: ready \u2014 PrtScn {} | Ctrl+Alt+S = active window",
                       printscreen_held ? "= capture overlay" : "not held (see tray menu)");
}

bool acquire_printscreen(const TrayStartupServices& services) {
    if (services.register_printscreen_hotkey()) return true;
    if (!services.snipping_owns_printscreen()) return false;
    if (!services.ask_takeover()) return false;
    if (!services.set_snipping_printscreen(false)) return false;
    // Snipping Tool lets go of the key shortly after the setting changes, so
    // each attempt waits first.
    for (int attempt = 0; attempt < printscreen_attempts; ++attempt) {
        services.sleep(printscreen_retry_pause);
        if (services.register_printscreen_hotkey()) return true;
    }
    return false;
}

Status run_tray_program(const TrayStartupServices& services) {
    // Claimed before anything that can wait: the takeover question below can
    // hold a first tray for as long as the user leaves it. A tray that runs
    // already is told as such, whether or not it holds Ctrl+Alt+S: it may have
    // left the key free under an AltGr layout that this start no longer sees.
    if (services.claim_instance() == InstanceClaim::taken) return fail(std::string(already_running_text));
    services.warm_up();
    // The layouts are read once: one the user adds while the tray runs is not
    // seen until the next start.
    const bool left_free = altgr_s_types_a_letter(services.keyboard);
    if (!left_free) {
        if (Status hotkey = services.register_active_window_hotkey(); !hotkey)
            return fail(make_error(std::string(active_window_hotkey_taken), std::move(hotkey).error()));
    }
    const HeldHotkeys held{.printscreen = acquire_printscreen(services), .active_window = !left_free};
    services.publish_held(held);
    if (Status window = services.create_tray_window(); !window) return window;
    services.add_icon();
    services.print_line(ready_line(held.printscreen));
    if (left_free) services.print_line(hotkey_left_free_line);
    if (!services.onboarded()) {
        services.show_balloon();
        services.mark_onboarded();
    }
    services.run_loop();
    return {};
}

#include "shell/main/printscreen_commands.h"

#include "core/base/diag.h"
#include "shell/printscreen/printscreen.h"

Status take_printscreen_command(std::span<const std::string>) {
    // A failed write is the command's error, as for --restore-printscreen: a
    // silent exit code 0 would claim the key was freed.
    if (Status written = set_snipping_printscreen(false); !written) return written;
    eprintln(
        "PrtScn unbound from Snipping Tool. Zandroval will grab it while running. Undo: zandroval "
        "--restore-printscreen");
    return {};
}

Status restore_printscreen_command(std::span<const std::string>) {
    if (Status written = set_snipping_printscreen(true); !written) return written;
    eprintln("PrtScn re-bound to Snipping Tool.");
    return {};
}

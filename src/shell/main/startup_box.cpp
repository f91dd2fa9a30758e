/*
 * Picks a startup error's message-box text and its icon, which is information only for a lone
 * already-running error.
 */
#include "shell/main/startup_box.h"

#include "shell/main/startup.h"

StartupBox startup_error_box(const Error& error) {
    // Only a chain of exactly one error whose outermost text is already_running_text counts; the
    // same text wrapped in further context still gets the error icon.
    const bool already_running = error.chain.size() == 1 && error.outermost() == already_running_text;
    return {.text = one_line(error), .icon = already_running ? StartupBoxIcon::information : StartupBoxIcon::error};
}

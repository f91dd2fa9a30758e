#pragma once
// The developer commands "--take-printscreen" and "--restore-printscreen".
#include <span>
#include <string>

#include "core/base/error.h"

// Switches Snipping Tool's PrtScn setting off; a failed write ends the command.
Status take_printscreen_command(std::span<const std::string> operands);
// Switches it on again.
Status restore_printscreen_command(std::span<const std::string> operands);

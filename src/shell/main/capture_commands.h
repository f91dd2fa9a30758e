#pragma once
// The developer commands "--once" and "--assets" (Windows side).
#include <span>
#include <string>

#include "core/base/error.h"
#include "shell/main/once.h"

// The options come from parse_dev_command, which looked the --window titles up.
Status once_command(const OnceOptions& options);
Status assets_command(std::span<const std::string> operands);

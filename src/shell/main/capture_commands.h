#pragma once
// The developer commands "--once" and "--assets" (Windows side).
#include <span>
#include <string>

#include "core/base/error.h"

Status once_command(std::span<const std::string> operands);
Status assets_command(std::span<const std::string> operands);

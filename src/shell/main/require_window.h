#pragma once
// The window a developer command works on, from the title lookup's answer.
#include <optional>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"

// The window, or "no visible window matching {}" with the title quoted exactly as
// it was given (not lowercased).
Result<WindowHandle> require_window(std::optional<WindowHandle> found, std::string_view title);

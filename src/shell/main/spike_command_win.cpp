// "--spike-dpi <title>".
#include <span>
#include <string>

#include "core/window/window.h"
#include "shell/main/require_window.h"
#include "shell/spike/spike.h"

// The title operand is guaranteed by parse_dev_command. It is used both to find the window and as
// spike_dpi's second argument.
Status run_spike_dpi_command(std::span<const std::string> operands) {
    const std::string& title = operands[0];
    Result<WindowHandle> window = require_window(find_window_by_title(title), title);
    if (!window) return fail(std::move(window).error());
    return spike_dpi(*window, title);
}

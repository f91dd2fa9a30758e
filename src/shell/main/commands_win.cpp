/*
 * Runs one developer command on Windows. The arguments are parsed with a lookup that knows the
 * foreground window and can find windows by title. The parsed kind then selects one handler, and
 * that handler's status becomes the program's result. Handlers other than --once receive the
 * parsed operands, which parse_dev_command has already checked for count.
 */
#include "shell/main/commands.h"

#include <span>
#include <string_view>

#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/window/window.h"
#include "shell/main/capture_commands.h"
#include "shell/main/dev_command.h"
#include "shell/main/printscreen_commands.h"

// The commands, each in its own file. parse_dev_command has checked their required
// operands.
Status run_bench_command(std::span<const std::string> operands);
Status run_icon_command(std::span<const std::string> operands);
Status run_settings_command(std::span<const std::string> operands);
Status run_annotate_demo_command(std::span<const std::string> operands);
Status run_record_test_command(std::span<const std::string> operands);
Status run_trim_test_command(std::span<const std::string> operands);
Status run_spike_dpi_command(std::span<const std::string> operands);
Status run_ocr_command(std::span<const std::string> operands);
Status run_scroll_test_command(std::span<const std::string> operands);

Status run_developer_command(const std::vector<std::string>& args) {
    // The foreground window is read before parsing, so it is the window that was active when the
    // command started.
    const OnceLookup lookup{from_hwnd(GetForegroundWindow()), find_window_by_title};
    Result<DevCommand> command = parse_dev_command(args, lookup);
    // A parse error returns before any command runs.
    if (!command) return fail(std::move(command).error());
    // The span views the operands inside command, which lives until this function returns.
    const std::span<const std::string> operands = command->operands;
    switch (command->kind) {
    // --once takes its parsed options instead of operands.
    case DevCommandKind::Once: return once_command(*command->once);
    case DevCommandKind::Ocr: return run_ocr_command(operands);
    case DevCommandKind::Bench: return run_bench_command(operands);
    case DevCommandKind::Assets: return assets_command(operands);
    case DevCommandKind::ScrollTest: return run_scroll_test_command(operands);
    case DevCommandKind::AnnotateDemo: return run_annotate_demo_command(operands);
    case DevCommandKind::SpikeDpi: return run_spike_dpi_command(operands);
    case DevCommandKind::TrimTest: return run_trim_test_command(operands);
    case DevCommandKind::RecordTest: return run_record_test_command(operands);
    case DevCommandKind::Icon: return run_icon_command(operands);
    case DevCommandKind::Settings: return run_settings_command(operands);
    case DevCommandKind::TakePrintscreen: return take_printscreen_command(operands);
    case DevCommandKind::RestorePrintscreen: return restore_printscreen_command(operands);
    }
    // Reached only for a kind outside the listed enumerators.
    return {};
}

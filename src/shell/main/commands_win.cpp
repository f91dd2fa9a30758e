#include "shell/main/commands.h"

#include <span>
#include <string_view>

#include "shell/main/capture_commands.h"
#include "shell/main/cli.h"
#include "shell/main/printscreen_commands.h"

// The commands, each in its own file.
Status run_bench_command(std::span<const std::string> operands);
Status run_icon_command(std::span<const std::string> operands);
Status run_settings_command(std::span<const std::string> operands);
Status run_annotate_demo_command(std::span<const std::string> operands);
Status run_record_test_command(std::span<const std::string> operands);
Status run_trim_test_command(std::span<const std::string> operands);
Status run_scroll_test_command(std::span<const std::string> operands);

namespace {

using CommandFn = Status (*)(std::span<const std::string> operands);

struct Command {
    std::string_view name;
    CommandFn run;
};

// Names compare whole and case-sensitive.
constexpr Command commands[] = {
    {"--icon", run_icon_command},
    {"--settings", run_settings_command},
    {"--take-printscreen", take_printscreen_command},
    {"--restore-printscreen", restore_printscreen_command},
    {"--once", once_command},
    {"--assets", assets_command},
    {"--bench", run_bench_command},
    {"--annotate-demo", run_annotate_demo_command},
    {"--record-test", run_record_test_command},
    {"--trim-test", run_trim_test_command},
    {"--scroll-test", run_scroll_test_command},
};

}  // namespace

Status run_developer_command(const std::vector<std::string>& args) {
    const std::string& name = args.front();
    for (const Command& command : commands) {
        if (command.name == name)
            return command.run(std::span<const std::string>(args).subspan(1));
    }
    return fail(unknown_argument_error(name));
}

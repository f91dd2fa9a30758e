/*
 * Matches the first argument against a fixed table of command names and checks that enough
 * operands follow it. For "--once" it also reads the options through parse_once_options, using the
 * caller's window lookup. Each command's own code runs later, elsewhere.
 */
#include "shell/main/dev_command.h"

#include "shell/main/cli.h"

namespace {

struct CommandSpec {
    std::string_view name;
    DevCommandKind kind;
    // The minimum operand count only; extra operands are not rejected here.
    std::size_t required_operands;
    // The error when fewer operands are given.
    std::string_view missing;
};

// Names are compared exactly and the first match wins. Each name appears once, so the order of the
// rows does not change the result.
constexpr CommandSpec command_specs[] = {
    {"--once", DevCommandKind::Once, 0, ""},
    {"--ocr", DevCommandKind::Ocr, 1, "--ocr needs a title substring"},
    {"--bench", DevCommandKind::Bench, 1, "--bench needs a window title substring"},
    {"--assets", DevCommandKind::Assets, 2, "--assets <title substr> <outdir>"},
    {"--scroll-test", DevCommandKind::ScrollTest, 1, "--scroll-test <title>"},
    {"--annotate-demo", DevCommandKind::AnnotateDemo, 1, "--annotate-demo needs a title substring"},
    {"--spike-dpi", DevCommandKind::SpikeDpi, 1, "--spike-dpi needs a window title substring"},
    {"--trim-test", DevCommandKind::TrimTest, 1, "--trim-test <file> <a> <b>"},
    {"--record-test", DevCommandKind::RecordTest, 0, ""},
    {"--icon", DevCommandKind::Icon, 0, ""},
    {"--settings", DevCommandKind::Settings, 0, ""},
    {"--take-printscreen", DevCommandKind::TakePrintscreen, 0, ""},
    {"--restore-printscreen", DevCommandKind::RestorePrintscreen, 0, ""},
};

}  // namespace

Result<DevCommand> parse_dev_command(std::span<const std::string> args, const OnceLookup& lookup) {
    const std::string& name = args.front();
    for (const CommandSpec& spec : command_specs) {
        if (spec.name != name) continue;
        // operands is a view into args, so args must outlive the returned command.
        DevCommand command{spec.kind, args.subspan(1), std::nullopt};
        // Example: "--assets title" has 1 operand, fewer than 2, so it fails with "--assets <title
        // substr> <outdir>".
        if (command.operands.size() < spec.required_operands) return fail(std::string(spec.missing));
        if (spec.kind == DevCommandKind::Once) {
            // The --window titles are looked up during parsing, so a missing window fails here,
            // before any command runs.
            Result<OnceOptions> options = parse_once_options(command.operands, lookup.foreground, lookup.find_window);
            if (!options) return fail(std::move(options).error());
            command.once = *options;
        }
        return command;
    }
    // Reached only when no table entry matched.
    return fail(unknown_argument_error(name));
}

#pragma once
// The developer command line's first step, without the platform: which command the
// arguments name and whether its required operands are there. "--once" has its
// options read here too, so that each "--window" title is looked up as soon as it
// is read. The commands themselves run in their own files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "shell/main/once.h"

enum class DevCommandKind : std::uint8_t {
    Once,
    Ocr,
    Bench,
    Assets,
    ScrollTest,
    AnnotateDemo,
    SpikeDpi,
    TrimTest,
    RecordTest,
    Icon,
    Settings,
    TakePrintscreen,
    RestorePrintscreen,
};

struct DevCommand {
    DevCommandKind kind = DevCommandKind::Once;
    // The operands after the command's name; at least as many as it requires.
    std::span<const std::string> operands;
    // Set for "--once" only.
    std::optional<OnceOptions> once;
};

// What "--once" needs while its options are read.
struct OnceLookup {
    WindowHandle foreground = WindowHandle::none;
    std::function<std::optional<WindowHandle>(std::string_view title)> find_window;
};

// args holds the arguments after the program name (at least one). The name is
// compared whole and case-sensitive; an unknown one gives the unknown-argument
// error with the usage text, a missing required operand the command's own text.
Result<DevCommand> parse_dev_command(std::span<const std::string> args, const OnceLookup& lookup);

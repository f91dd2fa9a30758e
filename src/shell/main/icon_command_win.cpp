// "--icon [folder]": the icon files into the folder, "assets" by default.
#include <span>
#include <string>

#include "core/base/error.h"
#include "core/base/utf.h"
#include "shell/icon/icon.h"

Status run_icon_command(std::span<const std::string> operands) {
    std::string folder = operands.empty() ? std::string("assets") : operands[0];
    return generate_icon(utf8_to_utf16_lossy(folder));
}

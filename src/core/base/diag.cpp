#include "core/base/diag.h"

#include <cstdio>
#include <string>

void write_stderr_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    // Standard error may be absent in a windowed process; the line is then lost.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

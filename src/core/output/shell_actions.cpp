#include "core/output/shell_actions.h"

#include "core/base/utf.h"

std::u16string select_parameters(std::u16string_view path) {
    // The path is quoted so that a blank inside it stays part of one argument.
    return u"/select,\"" + utf8_to_utf16_lossy(utf16_to_utf8_lossy(path)) + u"\"";
}

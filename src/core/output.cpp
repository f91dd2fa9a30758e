#include "core/output.h"

#include <fmt/format.h>

#include "core/utf.h"

namespace {

// Style names are the program's own ASCII names; other characters are kept.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

}  // namespace

std::u16string capture_file_name(const LocalTime& t, std::string_view style_name) {
    const std::string name = fmt::format("zandroval-{:04}{:02}{:02}-{:02}{:02}{:02}{:03}-{}.png", t.year, t.month,
                                         t.day, t.hour, t.minute, t.second, t.millisecond, lowercase(style_name));
    return utf8_to_utf16_lossy(name);
}

/*
 * Builds capture file names from a time and a style name, and joins path parts.
 */
#include "core/output/output.h"

#include <fmt/format.h>

#include "core/base/lowercase.h"
#include "core/base/utf.h"

std::u16string capture_file_name(const LocalTime& t, std::string_view style_name) {
    // Fields are zero-padded to fixed widths, so month 1 gives "01" and millisecond 26 gives
    // "026".
    const std::string name = fmt::format("zandroval-{:04}{:02}{:02}-{:02}{:02}{:02}{:03}-{}.png", t.year, t.month,
                                         t.day, t.hour, t.minute, t.second, t.millisecond, lowercase_full(style_name));
    return utf8_to_utf16_lossy(name);
}

std::u16string join_path(std::u16string_view first, std::u16string_view second) {
    std::u16string joined(first);
    // join_path(u"C:\\shots", u"a.png") gives "C:\\shots\\a.png"; a first part ending in '/' gets
    // no extra separator.
    if (!joined.empty() && joined.back() != u'\\' && joined.back() != u'/') joined += u'\\';
    joined += second;
    return joined;
}

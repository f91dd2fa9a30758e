// UTF-8 and UTF-16 conversions over arbitrary input: the lossy forms never fail and
// always give well-formed text, the strict forms agree with them on valid input, and
// valid text survives the round trip both ways.
#include "input.h"

#include "core/base/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as UTF-8.
    const std::u16string lossy16 = utf8_to_utf16_lossy(bytes);
    FUZZ_CHECK(is_valid_utf16(lossy16));
    if (const auto strict16 = utf8_to_utf16_strict(bytes)) {
        FUZZ_CHECK(*strict16 == lossy16);
        FUZZ_CHECK(utf16_to_utf8_strict(*strict16) == std::string(bytes));
    } else {
        FUZZ_CHECK(lossy16.find(u'\uFFFD') != std::u16string::npos);
    }

    // The bytes as UTF-16 units.
    const std::u16string units = as_utf16(bytes);
    const std::string lossy8 = utf16_to_utf8_lossy(units);
    FUZZ_CHECK(utf8_to_utf16_strict(lossy8).has_value());
    const auto strict8 = utf16_to_utf8_strict(units);
    FUZZ_CHECK(strict8.has_value() == is_valid_utf16(units));
    if (strict8) {
        FUZZ_CHECK(*strict8 == lossy8);
        FUZZ_CHECK(utf8_to_utf16_strict(*strict8) == units);
    } else {
        FUZZ_CHECK(lossy8.find("\xEF\xBF\xBD") != std::string::npos);
    }
    return 0;
}

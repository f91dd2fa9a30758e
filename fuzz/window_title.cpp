// Window-title lower-casing and matching over arbitrary UTF-16 titles, as the lookup
// receives them: well-formed UTF-8 out, and a title always matches a search for
// itself, in any case.
#include "input.h"

#include "core/base/lowercase.h"
#include "core/base/utf.h"
#include "core/window/match.h"

namespace {

bool matches(std::string_view search_text, std::string_view title) {
    WindowSearch search = start_window_search(search_text);
    const bool go_on = offer_window(search, WindowHandle(1), title);
    FUZZ_CHECK(go_on == !search.found.has_value());
    return search.found.has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The first byte splits the rest into the search text and the title.
    const std::size_t split = input.take<std::uint8_t>();
    const std::u16string units = as_utf16(input.rest());
    const std::size_t at = std::min(split, units.size());
    const std::string search = utf16_to_utf8_lossy(std::u16string_view(units).substr(0, at));
    const std::string title = utf16_to_utf8_lossy(std::u16string_view(units).substr(at));

    const std::string lowered = lowercase_full(title);
    FUZZ_CHECK(utf8_to_utf16_strict(lowered).has_value());
    FUZZ_CHECK(title.empty() == lowered.empty());

    (void)matches(search, title);
    FUZZ_CHECK(!matches(search, ""));
    if (!title.empty()) {
        FUZZ_CHECK(matches(title, title));
        FUZZ_CHECK(matches("", title));
    }
    return 0;
}

// The settings reader over arbitrary bytes: it never crashes, and whatever it
// accepts is written and read back as the same settings.
#include "input.h"

#include "core/config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto config = parse_config(bytes);
    if (!config) return 0;
    const auto written = format_config(*config);
    FUZZ_CHECK(written.has_value());
    const auto again = parse_config(*written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *config);
    FUZZ_CHECK(format_config(*again) == written);
    return 0;
}

// "--trim-test file [start [end]]".
#include <span>
#include <string>

#include "core/base/diag.h"
#include "core/base/utf.h"
#include "recording/trim/trim.h"
#include "shell/main/trim_test.h"

// Expects operands to hold at least the file, since operands[0] is read before any size check.
Status run_trim_test_command(std::span<const std::string> operands) {
    const std::u16string file = utf8_to_utf16_lossy(operands[0]);
    // A missing or unreadable start falls back to 10,000,000 units (1 s in 100-ns units), and a
    // missing or unreadable end falls back to 30,000,000 (3 s).
    const std::int64_t start = (operands.size() > 1 ? trim_test_time(operands[1]) : std::nullopt).value_or(10'000'000);
    const std::int64_t end = (operands.size() > 2 ? trim_test_time(operands[2]) : std::nullopt).value_or(30'000'000);

    // A strip 6 pixels wide always asks for the fewest thumbnails.
    auto probe = probe_recording(file, 6, 54);
    // The trim is only attempted after the probe succeeds; a probe error is returned as it stands.
    if (!probe) return fail(std::move(probe).error());
    eprintln("{}", trim_test_probe_line(probe->duration, probe->thumbnails.size()));
    const std::u16string output = trim_test_output(file);
    // The output path is derived from the input, e.g. "clip.mp4" becomes "clip.trim.mp4".
    if (Status trimmed = trim_recording(file, output, start, end); !trimmed) return trimmed;
    eprintln("trimmed -> {}", utf16_to_utf8_lossy(output));
    return {};
}

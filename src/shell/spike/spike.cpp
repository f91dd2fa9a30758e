/*
 * Runs the DPI experiment through a record of services, so its flow can be driven without a real
 * window. It reads the window's DPI and rectangle and captures it, sends a doubled DPI with a
 * rectangle twice the size, waits, then measures and captures again. It then sends the original
 * DPI and rectangle back and saves both captures as PNGs, named from the title, in a folder under
 * the temporary folder. Any failing service ends the run with that error. The capture widths
 * decide the verdict.
 */
#include "shell/spike/spike.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/base/utf.h"
#include "core/output/output.h"

namespace {

// Each pause gives the window time to handle the message and lay itself out again before it is
// measured or captured.
constexpr auto doubled_pause = std::chrono::milliseconds(600);
constexpr auto restored_pause = std::chrono::milliseconds(400);

// Clamps a 64-bit result into the int32 range, so widths and doubled edges computed in 64 bits
// cannot wrap. For example, right INT32_MAX with left -1 gives a width of INT32_MAX, not a
// negative number.
std::int32_t saturate(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::int32_t width_of(const SpikeRect& r) { return saturate(std::int64_t(r.right) - r.left); }
std::int32_t height_of(const SpikeRect& r) { return saturate(std::int64_t(r.bottom) - r.top); }

}  // namespace

// Bytes outside ASCII fall outside every range and are skipped, so "Notepad - a.txt" gives
// "Notepadatxt". A title with no ASCII letters or digits gives an empty stem, and the files are
// then named "-before.png" and "-after.png".
std::string spike_file_stem(std::string_view title) {
    std::string stem;
    for (char c : title) {
        const bool ascii_alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (ascii_alnum && stem.size() < 20) stem += c;
    }
    return stem;
}

// Both tests allow eight pixels of slack. With before 100, an after of 192 counts as doubled (200
// >= 200), 150 as grown (150 > 108), and 105 as unchanged.
std::string_view spike_verdict(std::uint32_t before, std::uint32_t after) {
    // after >= 2 before - 8, without the subtraction going below zero.
    if (std::uint64_t(after) + 8 >= 2 * std::uint64_t(before))
        return "window doubled \u2014 check whether content is genuinely 2x-rendered or just relaid-out";
    if (std::uint64_t(after) > std::uint64_t(before) + 8) return "window grew but not 2x \u2014 partial honor";
    return "no size change \u2014 app ignored the synthetic DPICHANGED";
}

Status run_spike_dpi(std::string_view title, const SpikeServices& services) {
    auto say = [&](std::string_view text) { services.print_line(fmt::format("spike[{}]: {}", title, text)); };
    const std::uint32_t dpi = services.window_dpi();

    Result<SpikeRect> start = services.window_rect();
    if (!start) return fail(std::move(start).error());
    const std::int32_t w0 = width_of(*start);
    const std::int32_t h0 = height_of(*start);
    say(fmt::format("dpi={}, window {}x{} at ({},{})", dpi, w0, h0, start->left, start->top));

    Result<RasterImage> before = with_context(services.capture(), "before capture");
    if (!before) return fail(std::move(before).error());
    say(fmt::format("before capture {}x{}", before->width, before->height));

    // The suggested rectangle keeps the window's top-left corner and doubles its width and height.
    // The sums are done in 64 bits before saturating.
    const std::uint32_t doubled = 2 * dpi;
    const SpikeRect suggested{start->left, start->top, saturate(std::int64_t(start->left) + 2 * std::int64_t(w0)),
                              saturate(std::int64_t(start->top) + 2 * std::int64_t(h0))};
    services.send_dpi_changed(doubled, suggested);
    services.sleep(doubled_pause);

    Result<SpikeRect> grown = services.window_rect();
    if (!grown) return fail(std::move(grown).error());
    Result<RasterImage> after = with_context(services.capture(), "after capture");
    if (!after) return fail(std::move(after).error());
    say(fmt::format("after DPICHANGED({}) window {}x{}, capture {}x{}", doubled, width_of(*grown), height_of(*grown),
                    after->width, after->height));

    // Restoring comes before any file is written, so a failed folder creation or PNG write still
    // leaves the window at its old DPI and rectangle.
    services.send_dpi_changed(dpi, *start);
    services.sleep(restored_pause);
    Result<SpikeRect> restored = services.window_rect();
    if (!restored) return fail(std::move(restored).error());
    say(fmt::format("restored to {}x{}", width_of(*restored), height_of(*restored)));

    const std::u16string folder = join_path(services.temp_folder(), u"zandroval-spike");
    if (Status created = services.create_folder(folder); !created) return created;
    const std::u16string stem = utf8_to_utf16_lossy(spike_file_stem(title));
    const std::u16string before_path = join_path(folder, stem + u"-before.png");
    const std::u16string after_path = join_path(folder, stem + u"-after.png");
    if (Status written = services.write_png(before_path, *before); !written) return written;
    if (Status written = services.write_png(after_path, *after); !written) return written;
    say(fmt::format("saved {} and {}", utf16_to_utf8_lossy(before_path), utf16_to_utf8_lossy(after_path)));

    // The verdict compares capture widths, not the window rectangles.
    say(fmt::format("verdict: {}", spike_verdict(before->width, after->width)));
    return {};
}

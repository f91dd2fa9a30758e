// The overlay's canvas and selection arithmetic over random monitor layouts
// (negative origins, gaps, overlaps, sides up to 8K), random windows and random
// pointer and key paths: the canvas holds every monitor, every target lies inside
// the canvas, and every choice is a crop inside the canvas, a region that maps to a
// monitor, or a window that was offered.
#include <vector>

#include "input.h"

#include "workflow/overlay/model.h"

namespace {

// Pointer paths run over a real canvas only up to this many pixels, so a run stays
// quick; larger layouts still go through the layout and target checks.
constexpr std::int64_t max_canvas_pixels = 1 << 20;

// True when r is not inverted and lies within the canvas; right may equal width and bottom may
// equal height, so {0, 0, width, height} passes, and so does an empty rect such as {5, 5, 5, 5}.
bool inside(const Rect& r, std::int32_t width, std::int32_t height) {
    return 0 <= r.left && r.left <= r.right && r.right <= width && 0 <= r.top && r.top <= r.bottom &&
           r.bottom <= height;
}

// A monitor side: tiny, small or anything up to 8K, so that small layouts (which
// also run pointer paths) come up often.
std::int32_t take_side(FuzzInput& input) {
    // One byte picks the bound, 64, 1024 or 8192, and take_in then draws from [1, bound]. The byte
    // is read before the four bytes of take_in. Past the input's end both reads give zero, which
    // yields a side of 1.
    static constexpr std::int64_t largest[] = {64, 1024, 8192};
    return std::int32_t(input.take_in(1, largest[input.take<std::uint8_t>() % 3]));
}

Rect take_monitor_rect(FuzzInput& input) {
    // Origins stay in the signed 16-bit range and sides are at least 1, so right always exceeds
    // left, and x + w is at most 32767 + 8192, which fits in int32.
    const auto x = std::int32_t(input.take_in(-32768, 32767));
    const auto y = std::int32_t(input.take_in(-32768, 32767));
    const auto w = take_side(input);
    const auto h = take_side(input);
    return Rect{x, y, x + w, y + h};
}

// Window rectangles as the system may report them: anywhere, even inverted.
Rect take_window_rect(FuzzInput& input) {
    // The four edges are drawn independently across ±2^20, so left may exceed right and top may
    // exceed bottom.
    constexpr std::int64_t reach = 1 << 20;
    return Rect{std::int32_t(input.take_in(-reach, reach)), std::int32_t(input.take_in(-reach, reach)),
                std::int32_t(input.take_in(-reach, reach)), std::int32_t(input.take_in(-reach, reach))};
}

WindowFacts take_window(FuzzInput& input, std::uintptr_t handle) {
    static const std::u16string classes[] = {u"Notepad",       u"Progman",          u"WorkerW",
                                             u"Shell_TrayWnd", u"zandroval_picker", u"zandroval_overlay"};
    WindowFacts facts;
    facts.window = WindowHandle(handle);
    // The flag bits are 1 visible, 2 iconic, 4 own process, 16 frame bounds not implemented and 32
    // frame bounds present. With bit 8 set, cloaked takes the top two bits (0 to 3), so it can be
    // set to 0.
    const auto flags = input.take<std::uint8_t>();
    facts.visible = (flags & 1) != 0;
    facts.iconic = (flags & 2) != 0;
    facts.own_process = (flags & 4) != 0;
    if (flags & 8) facts.cloaked = std::uint32_t(flags >> 6);
    facts.frame_bounds_not_implemented = (flags & 16) != 0;
    facts.class_name = classes[input.take<std::uint8_t>() % std::size(classes)];
    facts.title_length = std::int32_t(input.take_in(-1, 3));
    // The frame bounds consume input only when bit 32 is set, so that bit shifts every later read.
    if (flags & 32) facts.frame_bounds = take_window_rect(input);
    facts.window_rect = take_window_rect(input);
    return facts;
}

// Per-axis gap from p to the rect, with right and bottom counted as outside. For left 0 and right
// 100, p.x = 100 gives dx = max(-100, 0, 1) = 1, and any point inside gives 0. The math is done in
// int64 so that the squares of gaps up to about 2^16 cannot overflow. On a tie the earlier monitor
// is kept, and none is returned only for an empty list.
MonitorHandle nearest_monitor(const std::vector<MonitorEntry>& monitors, OverlayPoint p) {
    std::int64_t best_distance = -1;
    MonitorHandle best = MonitorHandle::none;
    for (const MonitorEntry& m : monitors) {
        const std::int64_t dx =
            std::max<std::int64_t>({m.rect.left - std::int64_t(p.x), 0, p.x - std::int64_t(m.rect.right) + 1});
        const std::int64_t dy =
            std::max<std::int64_t>({m.rect.top - std::int64_t(p.y), 0, p.y - std::int64_t(m.rect.bottom) + 1});
        const std::int64_t d = dx * dx + dy * dy;
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = m.handle;
        }
    }
    return best;
}

// Checks that a closing selection is one of the forms the model may return. A region must have
// positive size, name a listed monitor and overlap layout.area(). An image must fit the canvas
// with exactly stride × height bytes. Every other alternative is taken to carry a window that must
// appear among the offered windows.
void check_selection(const OverlaySelection& selection, const CanvasLayout& layout,
                     const std::vector<MonitorEntry>& monitors, const std::vector<WindowFacts>& windows) {
    const auto offered = [&](WindowHandle w) {
        return std::any_of(windows.begin(), windows.end(), [&](const WindowFacts& f) { return f.window == w; });
    };
    const auto monitor_known = [&](MonitorHandle h) {
        return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorEntry& m) { return m.handle == h; });
    };
    const Rect area = layout.area();
    const auto region_ok = [&](const Rect& r, MonitorHandle monitor) {
        return r.width() > 0 && r.height() > 0 && monitor_known(monitor) && r.right > area.left &&
               r.left < area.right && r.bottom > area.top && r.top < area.bottom;
    };
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, OverlaySelection::Image>) {
                FUZZ_CHECK(!s.image.empty());
                FUZZ_CHECK(s.image.width <= std::uint32_t(layout.width) &&
                           s.image.height <= std::uint32_t(layout.height));
                FUZZ_CHECK(s.image.pixels.size() == s.image.stride() * s.image.height);
            } else if constexpr (std::is_same_v<S, OverlaySelection::RecordRegion> ||
                                 std::is_same_v<S, OverlaySelection::ScrollRegion>) {
                FUZZ_CHECK(region_ok(s.rect, s.monitor));
            } else {
                FUZZ_CHECK(offered(s.window));
            }
        },
        selection.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // Handles are 0x100 + i for monitors and 0x1000 + i for windows, so each one is distinct
    // within its list.
    std::vector<MonitorEntry> monitors(std::size_t(input.take_in(1, 6)));
    for (std::size_t i = 0; i < monitors.size(); ++i)
        monitors[i] = MonitorEntry{MonitorHandle(0x100 + i), take_monitor_rect(input)};
    std::vector<WindowFacts> windows(std::size_t(input.take_in(0, 8)));
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i] = take_window(input, 0x1000 + i);

    auto layout = layout_canvas(monitors);
    FUZZ_CHECK(layout.has_value());
    FUZZ_CHECK(layout->width > 0 && layout->height > 0);
    for (const Rect& m : layout->monitors) FUZZ_CHECK(inside(m, layout->width, layout->height));
    const std::vector<OverlayTarget> targets = collect_targets(windows, *layout);
    // Degenerate targets (zero or inverted size) are not checked; only targets with real area must
    // lie within the canvas.
    for (const OverlayTarget& t : targets)
        if (t.rect.left < t.rect.right && t.rect.top < t.rect.bottom)
            FUZZ_CHECK(inside(t.rect, layout->width, layout->height));

    // The cap is 2^20 = 1048576 pixels: a 1024 × 1024 canvas runs pointer paths, while 1025 × 1024
    // stops after the layout and target checks.
    if (std::int64_t(layout->width) * layout->height > max_canvas_pixels) return 0;

    // Points are drawn in canvas coordinates, from 0 to width − 1 and height − 1.
    const auto take_point = [&] {
        return OverlayPoint{std::int32_t(input.take_in(0, layout->width - 1)),
                            std::int32_t(input.take_in(0, layout->height - 1))};
    };
    std::array<std::int32_t, overlay_button_count> label_widths{};
    for (auto& w : label_widths) w = std::int32_t(input.take_in(0, 200));
    const auto text_height = std::int32_t(input.take_in(1, 48));
    const OverlayPoint cursor = take_point();
    ToolbarLayout toolbar = layout_toolbar(label_widths, text_height, home_monitor(layout->monitors, cursor));

    // A copy is taken before the layout moves into frozen. It is needed afterwards for the origin
    // offsets and for check_selection.
    const CanvasLayout kept = *layout;
    FrozenDesktop frozen;
    frozen.layout = std::move(*layout);
    // Fresh pages are dear: a canvas of the same size as the last run's is reused (the
    // model only reads it), one of another size is allocated to its exact size.
    static RasterImage canvas;
    // The static canvas keeps the previous run's buffer; it is reallocated only when the size
    // changes.
    if (canvas.width != std::uint32_t(kept.width) || canvas.height != std::uint32_t(kept.height))
        canvas = blank_raster(std::uint32_t(kept.width), std::uint32_t(kept.height));
    frozen.canvas = std::move(canvas);
    OverlayModel model = make_overlay_model(std::move(frozen), targets, std::move(toolbar));
    // Its destructor moves the model's canvas back into the static on each exit from this scope,
    // including the break. Because it is declared after model, it is destroyed first, while model
    // still exists.
    struct GiveBack {
        OverlayModel& model;
        ~GiveBack() { canvas = std::move(model.canvas); }
    } give_back{model};

    // Virtual coordinates are canvas coordinates plus the layout origin. The services lambdas
    // capture virtual_cursor by reference, so a later move in case 4 changes what the model sees
    // on its next query.
    OverlayPoint virtual_cursor{cursor.x + kept.origin.x, cursor.y + kept.origin.y};
    const OverlayServices services{
        [&] { return virtual_cursor; },
        [&](OverlayPoint p) { return nearest_monitor(monitors, p); },
    };
    static constexpr std::uint32_t keys[] = {overlay_key_window,
                                             overlay_key_region,
                                             overlay_key_screen,
                                             overlay_key_record,
                                             overlay_key_scroll,
                                             overlay_key_escape,
                                             0x41};
    // One byte per event chooses press, move, release, key or cursor move. The loop ends once the
    // input is used up, or earlier when the model asks to close.
    while (input.remaining() > 0) {
        OverlayEffects effects;
        switch (input.take<std::uint8_t>() % 5) {
        case 0: effects = overlay_pressed(model, take_point()); break;
        case 1: effects = overlay_moved(model, take_point()); break;
        case 2: effects = overlay_released(model, take_point(), services); break;
        case 3: effects = overlay_key(model, keys[input.take<std::uint8_t>() % std::size(keys)], services); break;
        case 4: {
            const OverlayPoint p = take_point();
            virtual_cursor = OverlayPoint{p.x + kept.origin.x, p.y + kept.origin.y};
            break;
        }
        }
        // A close is checked only when it carries a result; a close without one passes.
        if (effects.close) {
            if (model.result) check_selection(*model.result, kept, monitors, windows);
            break;
        }
    }
    return 0;
}

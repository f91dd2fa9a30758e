/*
 * Lays out the overlay's toolbar and hit-tests its buttons. layout_toolbar sizes each button from
 * its measured label, centres one row of them in a panel near the top of the monitor chosen by
 * home_monitor, and tags each button with the OverlayAction whose number is its index. hit_button
 * then maps a pointer position back to that index.
 */
#include "workflow/overlay/toolbar.h"

const std::array<std::u16string_view, overlay_button_count> overlay_button_labels = {
    u"Window", u"Region", u"Screen", u"\u25CF Record", u"\u2193 Scroll", u"\u2715",
};

Rect home_monitor(std::span<const Rect> monitors, OverlayPoint cursor) {
    for (const Rect& m : monitors)
        if (rect_contains(m, cursor)) return m;
    // No monitor holds the cursor: fall back to the first one, which is why an empty span is not
    // allowed.
    return monitors.front();
}

ToolbarLayout layout_toolbar(std::span<const std::int32_t, overlay_button_count> label_widths, std::int32_t text_height,
                             const Rect& home) {
    // Each button is its text plus 16 px either side; 9 px of panel around the row
    // and 6 px between buttons (9 + 5 * 6 + 9 = 48).
    std::array<std::int32_t, overlay_button_count> widths{};
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < overlay_button_count; ++i) {
        widths[i] = label_widths[i] + 32;
        sum += widths[i];
    }
    ToolbarLayout layout;
    // Centred with integer division. Example: six labels 40 px wide give buttons of 72 px and a
    // sum of 432; on a monitor spanning 0..1920, left = (1920 - 432 - 48) / 2 = 720, so the panel
    // runs 720..1200.
    const std::int32_t left = home.left + (home.right - home.left - sum - 48) / 2;
    // The panel is text_height + 30 tall, starting 26 px below the monitor's top.
    layout.toolbar_rect = Rect{left, home.top + 26, left + sum + 48, home.top + text_height + 56};
    std::int32_t x = left + 9;
    for (std::size_t i = 0; i < overlay_button_count; ++i) {
        layout.buttons.push_back(OverlayButton{
            overlay_button_labels[i],
            Rect{x, home.top + 35, x + widths[i], home.top + text_height + 47},
            OverlayAction(i),
        });
        x += widths[i] + 6;
    }
    return layout;
}

std::optional<std::size_t> hit_button(std::span<const OverlayButton> buttons, OverlayPoint p) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (rect_contains(buttons[i].rect, p)) return i;
    return std::nullopt;
}

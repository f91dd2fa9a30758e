/*
 * Turns 96-dpi design sizes into client pixels through recdone_scaled and places the window's
 * controls with them. layout_recdone lays the five buttons left to right along the bottom and
 * gives the strip the height between the top texts and the bottom block. The two strip functions
 * convert between a time and an x in that strip, saturating so that no scale or client size
 * overflows.
 */
#include "recording/recdone/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Scale 1.25 and 9 give 11.25, so 11; scale 1.5 and -3 give -4.5, so -4.
std::int32_t recdone_scaled(float scale, std::int32_t v) {
    const float f = float(v) * scale;
    if (std::isnan(f)) return 0;
    // 2^31 is exactly representable; anything at or beyond it saturates (the float
    // below it is 2,147,483,520).
    if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(f);  // conversion truncates toward zero
}

std::int32_t recdone_client_width(float scale) { return recdone_scaled(scale, 880); }
std::int32_t recdone_client_height(float scale) { return recdone_scaled(scale, 470); }
std::int32_t recdone_min_width(float scale) { return recdone_scaled(scale, 640); }
std::int32_t recdone_min_height(float scale) { return recdone_scaled(scale, 380); }

RecdoneLayout layout_recdone(float scale, std::int32_t width, std::int32_t height) {
    auto t = [scale](std::int32_t v) { return recdone_scaled(scale, v); };
    // m is the outer margin and g the gap between buttons; the row sits t(52) above the client's
    // bottom and is t(34) high, so at scale 1 and a height of 470 it spans 418 to 452.
    const std::int32_t m = t(24), g = t(9);
    const std::int32_t top = height - t(52);
    const std::int32_t bottom = top + t(34);

    struct Spec {
        std::int32_t width;
        RecdoneAction action;
        std::u16string_view label;
    };
    // This order is the buttons' index order, which is not the enum's order; recdone_paint draws
    // index 0 as Play, and hit testing returns the first match in this order.
    const Spec specs[] = {
        {t(74), RecdoneAction::Play, u"Play"},
        {t(104), RecdoneAction::SaveTrim, u"Save trim"},
        {t(126), RecdoneAction::ShowInFolder, u"Show in folder"},
        {t(72), RecdoneAction::Copy, u"Copy"},
        {t(80), RecdoneAction::Delete, u"Delete"},
    };
    RecdoneLayout layout;
    std::int32_t left = m;
    for (const Spec& s : specs) {
        layout.buttons.push_back({{left, top, left + s.width, bottom}, s.action, s.label});
        // At scale 1 the buttons start at 24, 107, 220, 355 and 436, and Delete ends at 516, so
        // the row plus one margin needs 540.
        left = left + s.width + g;
    }
    // The texts above and the block below (trim label, status, buttons) keep their
    // sizes; on a lower or narrower client the strip alone gives way, down to nothing.
    layout.strip = {m, t(112), std::max(width - m, m), std::max(height - t(104), t(112))};
    return layout;
}

std::int32_t recdone_hit_test(const std::vector<RecdoneButton>& buttons, std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Rect& r = buttons[i].rect;
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return std::int32_t(i);
    }
    return -1;
}

std::int32_t recdone_time_to_x(const Rect& strip, std::int64_t duration, std::int64_t time) {
    const double w = double(strip.right) - double(strip.left);
    const double x = double(strip.left) + double(time) / double(duration) * w;
    if (std::isnan(x)) return strip.left;
    const double lo = double(std::numeric_limits<std::int32_t>::min());
    const double hi = double(std::numeric_limits<std::int32_t>::max());
    return std::int32_t(std::clamp(x, lo, hi));
}

std::int64_t recdone_x_to_time(const Rect& strip, std::int64_t duration, std::int32_t x) {
    // An empty or inverted strip counts as one pixel wide, so the division never divides by zero.
    const double w = std::max(double(strip.right) - double(strip.left), 1.0);
    const double t = (double(x) - double(strip.left)) / w * double(duration);
    std::int64_t time = 0;
    if (std::isnan(t)) time = 0;
    else if (t >= 9223372036854775808.0) time = std::numeric_limits<std::int64_t>::max();
    else if (t <= -9223372036854775808.0) time = std::numeric_limits<std::int64_t>::min();
    else time = std::int64_t(t);
    return std::clamp<std::int64_t>(time, 0, std::max<std::int64_t>(duration, 0));
}

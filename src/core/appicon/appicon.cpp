/*
 * Draws the 32 x 32 icon: at each pixel centre, a signed distance to a rounded square gives edge
 * coverage, a diagonal gradient gives the colour and a white ring gives a blend towards white,
 * stored premultiplied.
 */
#include "core/appicon/appicon.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t to_byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

std::array<std::uint8_t, app_icon_size * app_icon_size * 4> draw_app_icon_pixels() {
    // Single-precision throughout; the slopes are the float differences of the
    // gradient's end colours.
    const float slope_r = 0.13f - 0.36f, slope_g = 0.72f - 0.32f, slope_b = 0.78f - 0.92f;
    std::array<std::uint8_t, app_icon_size * app_icon_size * 4> pixels{};
    for (std::uint32_t y = 0; y < app_icon_size; ++y)
        for (std::uint32_t x = 0; x < app_icon_size; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float dx = px - 16.0f, dy = py - 16.0f;
            // Rounded square of half-size 14 with corner radius 8.
            const float qx = std::fabs(dx) - 6.0f, qy = std::fabs(dy) - 6.0f;
            // Negative inside: the centre pixel gets d = -13.5, and the corner pixel (0, 0) gets
            // about 5.4.
            const float d = qx > 0.0f && qy > 0.0f ? std::sqrt(qx * qx + qy * qy) - 8.0f : std::max(qx, qy) - 8.0f;
            // One pixel of antialiasing, from d = -0.5 to 0.5.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            // t is 1/64 at the top-left pixel and 63/64 at the bottom-right.
            const float t = (px + py) * 0.015625f;
            const float base[3] = {0.36f + t * slope_r, 0.32f + t * slope_g, 0.92f + t * slope_b};
            // Soft white ring of radius 6 at 90 % strength.
            const float r = std::sqrt(dx * dx + dy * dy);
            // Full strength where |r - 6| <= 0.9, fading out at 1.9.
            const float w = std::clamp(0.5f - std::fabs(r - 6.0f) + 1.4f, 0.0f, 1.0f) * 0.9f;
            std::uint8_t* p = pixels.data() + (std::size_t(y) * app_icon_size + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const float v = (1.0f - base[c]) * w + base[c];
                // Multiplying by a premultiplies the colour.
                p[2 - c] = to_byte(v * a * 255.0f);  // stored blue, green, red
            }
            p[3] = to_byte(a * 255.0f);
        }
    return pixels;
}

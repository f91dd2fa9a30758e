#include "workflow/tweak/preview.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/compose/compose.h"

namespace {

MatteParams preview_params(const TweakState& state) {
    const AspectChoice& choice = chosen_aspect(state);
    return {.aspect_mode = choice.aspect_mode,
            .aspect_ratio = choice.aspect_ratio,
            .scale = state.preview_scale,
            .padding = state.padding};
}

bool cache_matches(const TweakState& state) {
    const ComposeCache& cache = state.compose_cache;
    return cache.image && cache.style_index == state.style_index && cache.aspect_index == state.aspect_index &&
           std::bit_cast<std::uint32_t>(cache.padding) == std::bit_cast<std::uint32_t>(state.padding);
}

// Copies source into target, reusing target's memory when the size allows.
void copy_into(RasterImage& target, const RasterImage& source) {
    target.width = source.width;
    target.height = source.height;
    target.pixels.assign(source.pixels.begin(), source.pixels.end());
}

// R, G, B, A to B, G, R, 255: the layout the window stretches to the screen. Whole
// pixels as 32-bit words (little-endian: R is the low byte), which the compiler
// turns into vector shuffles.
void to_screen_pixels(const RasterImage& picture, std::vector<std::uint8_t>& out) {
    static_assert(std::endian::native == std::endian::little);
    out.resize(picture.pixels.size());
    const std::uint8_t* in = picture.pixels.data();
    std::uint8_t* to = out.data();
    const std::size_t count = picture.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t v;
        std::memcpy(&v, in + i * 4, 4);
        v = ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu) | 0xFF000000u;
        std::memcpy(to + i * 4, &v, 4);
    }
}

}  // namespace

Status render_preview(TweakState& state, const TweakServices& services) {
    const MatteStyle& style = chosen_style(state);
    ComposeCache& cache = state.compose_cache;
    RasterImage& picture = cache.scratch;
    const std::optional<std::size_t> caret = state.caret_on ? state.editing : std::nullopt;
    // At the saved picture's sizes times the preview's scale, with no floor above 1 pixel.
    auto draw = [&](RasterImage& target) {
        draw_annotations(target, state.annotations, state.preview_scale, 0.0f, 0.0f, caret, services.rasterize_text,
                         AnnotationSizing::Preview);
    };
    if (style.fill.is_none()) {
        copy_into(picture, state.preview);
        draw(picture);
    } else {
        const MatteParams params = preview_params(state);
        if (!cache_matches(state)) {
            Result<RasterImage> background =
                render_matte_background(state.preview.width, state.preview.height, style, params);
            if (!background) return std::unexpected(std::move(background).error().context("render preview"));
            cache.image = std::move(*background);
            cache.style_index = state.style_index;
            cache.padding = state.padding;
            cache.aspect_index = state.aspect_index;
        }
        // As the saved picture is made: the annotations on the capture itself, then the
        // capture on the matte, so that its edges and rounded corners cut them where the
        // file cuts them. The selection marks are the window's and are not cut.
        const RasterImage* placed = &state.preview;
        if (!state.annotations.empty()) {
            copy_into(cache.annotated, state.preview);
            draw(cache.annotated);
            placed = &cache.annotated;
        }
        copy_into(picture, *cache.image);
        place_capture_on_matte(picture, *placed, params);
    }
    state.last_render = services.now();
    state.rendered_width = picture.width;
    state.rendered_height = picture.height;
    to_screen_pixels(picture, state.preview_pixels);
    return {};
}

PreviewMapping tweak_preview_mapping(const TweakState& state) {
    const AspectChoice& choice = chosen_aspect(state);
    return preview_mapping(state.preview_area, state.rendered_width, state.rendered_height, state.preview.width,
                           state.preview.height, chosen_style(state).fill.is_none(), choice.aspect_mode,
                           choice.aspect_ratio, state.preview_scale, state.padding);
}

CaptureHit tweak_client_to_capture(const TweakState& state, ClientPoint point) {
    return client_to_capture(tweak_preview_mapping(state), state.preview_scale, state.capture.width,
                             state.capture.height, point);
}

float tweak_hit_tolerance(const TweakState& state) { return hit_tolerance(state.preview_scale); }

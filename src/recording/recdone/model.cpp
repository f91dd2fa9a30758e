/*
 * Keeps the "Recording saved" window's behaviour as functions over a RecdoneModel.
 * make_recdone_model builds it from the probe, the file size and the initial layout. The message
 * handlers change its hover, drag and trim range and return RecdoneEffects for the window to carry
 * out: a drag runs pressed, then any number of moved, then released or capture lost. Save trim
 * returns save_trim so that recdone_save_trim runs only after the status is painted, and
 * recdone_paint turns the model into draw lists without changing it.
 */
#include "recording/recdone/model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/base/utf.h"

namespace {

// A path or file name as text: units that are not valid Unicode become U+FFFD.
std::u16string display_text(std::u16string_view text) { return utf8_to_utf16_lossy(utf16_to_utf8_lossy(text)); }

// The index just past the last backslash or slash, or 0 when there is none: C:\v\a.mp4 gives 5.
std::size_t name_start(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

// The file name without its last extension; a name that is all extension (".mp4")
// or "." and ".." are their own stem.
std::u16string file_stem(const std::u16string& path) {
    std::u16string name = path.substr(name_start(path));
    if (name == u"." || name == u"..") return name;
    // Only the last dot counts: "a.b.mp4" gives "a.b", while ".mp4", with its dot at 0, is kept
    // whole.
    const std::size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::int32_t float_to_int(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

void set_status(RecdoneModel& model, const std::string& text) { model.status = utf8_to_utf16_lossy(text); }

}  // namespace

std::u16string recdone_info_text(std::uint64_t seconds, std::uint32_t frames_written, double size_mb, bool with_gif) {
    // Minutes are not wrapped into hours: 3725 seconds give "62:05".
    std::string text = fmt::format("{:02}:{:02}   \u00b7   {} frames   \u00b7   {:.1f} MB", seconds / 60, seconds % 60,
                                   frames_written, size_mb);
    if (with_gif) text += "   \u00b7   + GIF";
    return utf8_to_utf16_lossy(text);
}

std::u16string recdone_trim_label(std::int64_t trim_start, std::int64_t trim_end) {
    // Both ends and the length are truncated to whole seconds separately: 12.5 s to 13.2 s shows
    // 00:12 – 00:13 and a length of 0, raised to 1.
    const std::int64_t s = trim_start / 10'000'000, e = trim_end / 10'000'000;
    const std::int64_t length = std::max<std::int64_t>(1, (trim_end - trim_start) / 10'000'000);
    return utf8_to_utf16_lossy(
        fmt::format("trim  {:02}:{:02} \u2013 {:02}:{:02}   ({}s)", s / 60, s % 60, e / 60, e % 60, length));
}

std::u16string recdone_trim_destination(const std::u16string& mp4_path) {
    // Only the stem passes through UTF-8, so invalid units in it become U+FFFD, while the folder
    // part is kept as it was: C:\v\clip.mp4 gives C:\v\clip-trim.mp4.
    const std::u16string name =
        utf8_to_utf16_lossy(fmt::format("{}-trim.mp4", utf16_to_utf8_lossy(file_stem(mp4_path))));
    return mp4_path.substr(0, name_start(mp4_path)) + name;
}

std::u16string recdone_file_name(const std::u16string& path) { return path.substr(name_start(path)); }

RecdoneModel make_recdone_model(const RecdoneServices& services, float scale, std::u16string mp4_path,
                                std::optional<std::u16string> gif_path, std::uint32_t frames_written,
                                std::uint64_t seconds) {
    RecdoneModel model;
    model.scale = scale;
    model.client_width = recdone_client_width(scale);
    model.client_height = recdone_client_height(scale);
    const RecdoneLayout layout = layout_recdone(scale, model.client_width, model.client_height);

    // A strip of negative size is asked for as none: the probe's sizes are unsigned.
    const auto strip_w = std::uint32_t(std::max(layout.strip.width(), 0));
    const auto strip_h = std::uint32_t(std::max(layout.strip.height(), 0));
    // A failed probe leaves the thumbnails empty and the duration 0, which turns off the strip's
    // drawing and pressing; a negative duration is taken as 0.
    if (Result<RecordingProbe> probe = services.probe(mp4_path, strip_w, strip_h)) {
        model.thumbnails = std::move(probe->thumbnails);
        model.duration = std::max<std::int64_t>(probe->duration, 0);
    }

    const std::optional<std::uint64_t> bytes = services.file_size(mp4_path);
    // Sizes are in units of 1,048,576 bytes; an unreadable size shows as 0.0 MB.
    const double size_mb = bytes ? double(*bytes) / 1048576.0 : 0.0;
    model.info_text = recdone_info_text(seconds, frames_written, size_mb, gif_path.has_value());

    model.buttons = layout.buttons;
    model.strip = layout.strip;
    model.trim_start = 0;
    model.trim_end = model.duration;
    // The path is moved only here, after the probe and the size query have used it.
    model.mp4_path = std::move(mp4_path);
    model.gif_path = std::move(gif_path);
    return model;
}

void recdone_move_start(RecdoneModel& model, std::int64_t time) {
    // The start stays at least recdone_min_trim before the end and never below 0: with the end at
    // 100,000,000, a time of 99,000,000 gives 97,000,000; with the end under 3,000,000 the start
    // is 0 and the gap is shorter.
    model.trim_start = std::max<std::int64_t>(0, std::min(model.trim_end - recdone_min_trim, time));
}

void recdone_move_end(RecdoneModel& model, std::int64_t time) {
    // The end stays at least recdone_min_trim after the start but never past the duration: with a
    // duration of 20,000,000 and the start at 18,500,000, every time gives 20,000,000.
    model.trim_end = std::min(model.duration, std::max(model.trim_start + recdone_min_trim, time));
}

bool recdone_resized(RecdoneModel& model, std::int32_t width, std::int32_t height) {
    // A zero size keeps the last layout, so hit testing and painting go on using it.
    if (width == 0 || height == 0) return false;
    model.client_width = width;
    model.client_height = height;
    RecdoneLayout layout = layout_recdone(model.scale, width, height);
    model.buttons = std::move(layout.buttons);
    model.strip = layout.strip;
    return true;
}

RecdoneEffects recdone_moved(RecdoneModel& model, std::int32_t x, std::int32_t y) {
    RecdoneEffects effects;
    if (model.drag == RecdoneDrag::None) {
        const std::int32_t hover = recdone_hit_test(model.buttons, x, y);
        // Without a drag, a repaint is asked for only when the hovered button index changes.
        if (hover != model.hover) {
            model.hover = hover;
            effects.repaint = RecdoneRepaint::Whole;
        }
        return effects;
    }
    const std::int64_t time = recdone_x_to_time(model.strip, model.duration, x);
    if (model.drag == RecdoneDrag::Start) recdone_move_start(model, time);
    else recdone_move_end(model, time);
    auto t = [&model](std::int32_t v) { return recdone_scaled(model.scale, v); };
    // The handles and the trim label below the strip.
    effects.repaint = RecdoneRepaint::Area;
    // The strip widened by 10 units left and right, 6 up and 30 down holds the handles, which
    // reach t(5)/2 sideways and t(3) up and down, and the trim label, which ends at bottom +
    // t(28).
    effects.area = {model.strip.left - t(10), model.strip.top - t(6), model.strip.right + t(10),
                    model.strip.bottom + t(30)};
    return effects;
}

RecdoneEffects recdone_pressed(RecdoneModel& model, std::int32_t x, std::int32_t y) {
    RecdoneEffects effects;
    // Without a duration there are no handles to take; recdone_paint draws none either.
    if (model.duration < 1) return effects;
    const Rect& s = model.strip;
    // 64-bit so that a strip at the edge of the range cannot overflow.
    const std::int64_t px = x, py = y;
    if (px < std::int64_t(s.left) - 8 || px > std::int64_t(s.right) + 8 || py < std::int64_t(s.top) - 6 ||
        py > std::int64_t(s.bottom) + 6)
        return effects;
    const std::int64_t to_start = std::llabs(px - recdone_time_to_x(s, model.duration, model.trim_start));
    const std::int64_t to_end = std::llabs(px - recdone_time_to_x(s, model.duration, model.trim_end));
    // A tie goes to Start, so when both handles fall on the same pixel the start is the one taken.
    model.drag = to_end < to_start ? RecdoneDrag::End : RecdoneDrag::Start;
    // The taken handle jumps to the pointer's time at once, under the same rules as a drag step.
    const std::int64_t time = recdone_x_to_time(s, model.duration, x);
    if (model.drag == RecdoneDrag::Start) recdone_move_start(model, time);
    else recdone_move_end(model, time);
    // With the capture, moves and the release keep arriving while the pointer is outside the
    // window.
    effects.capture_mouse = true;
    effects.repaint = RecdoneRepaint::Whole;
    return effects;
}

namespace {

// Deletes the recording, then the GIF. The window closes only when both are gone: a
// file that a player still holds open stays, and the window stays with it so the
// user can try again.
RecdoneEffects delete_recording(RecdoneModel& model, const RecdoneServices& services) {
    std::optional<Error> failure;
    // The GIF is deleted even when the recording's deletion failed; only the first error is shown.
    if (Status deleted = services.delete_file(model.mp4_path); !deleted) failure = std::move(deleted).error();
    if (model.gif_path) {
        Status deleted = services.delete_file(*model.gif_path);
        if (!deleted && !failure) failure = std::move(deleted).error();
    }
    RecdoneEffects effects;
    if (!failure) {
        effects.close = true;
        return effects;
    }
    set_status(model, fmt::format("delete failed: {}", *failure));
    effects.repaint = RecdoneRepaint::Whole;
    return effects;
}

}  // namespace

RecdoneEffects recdone_released(RecdoneModel& model, const RecdoneServices& services, std::int32_t x, std::int32_t y) {
    RecdoneEffects effects;
    const bool dragging = model.drag != RecdoneDrag::None;
    // The drag ends before anything else, so a release that ends a drag never acts for a button
    // under it.
    model.drag = RecdoneDrag::None;
    if (dragging) {
        effects.release_mouse = true;
        return effects;
    }
    const std::int32_t hit = recdone_hit_test(model.buttons, x, y);
    if (hit < 0) return effects;
    switch (model.buttons[std::size_t(hit)].action) {
    case RecdoneAction::Play: services.open_file(model.mp4_path); break;
    case RecdoneAction::ShowInFolder: services.show_in_folder(model.mp4_path); break;
    case RecdoneAction::Copy:
        (void)services.copy_file(model.mp4_path);  // reported nowhere
        break;
    case RecdoneAction::Delete: return delete_recording(model, services);
    case RecdoneAction::SaveTrim:
        // The trim itself does not run here: the window paints this status first, then calls
        // recdone_save_trim.
        model.status = u"trimming\u2026";
        effects.repaint = RecdoneRepaint::Whole;
        effects.save_trim = true;
        break;
    }
    return effects;
}

RecdoneEffects recdone_capture_lost(RecdoneModel& model) {
    model.drag = RecdoneDrag::None;  // the range stays where the last move put it
    return {};
}

RecdoneEffects recdone_key(std::uint32_t vk) { return {.close = vk == recdone_vk_escape}; }

void recdone_save_trim(RecdoneModel& model, const RecdoneServices& services) {
    const std::u16string destination = recdone_trim_destination(model.mp4_path);
    if (Status trimmed = services.trim(model.mp4_path, destination, model.trim_start, model.trim_end)) {
        // " · copied" only when the copy worked; a failed copy is not reported otherwise.
        const bool copied = services.copy_file(destination).has_value();
        const std::string name = utf16_to_utf8_lossy(recdone_file_name(destination));
        set_status(model, copied ? fmt::format("saved {} \u00b7 copied", name) : fmt::format("saved {}", name));
    } else {
        set_status(model, fmt::format("trim failed: {}", trimmed.error()));
    }
}

RecdonePaint recdone_paint(const RecdoneModel& model, const Palette& palette) {
    auto t = [&model](std::int32_t v) { return recdone_scaled(model.scale, v); };
    const std::int32_t w = model.client_width, h = model.client_height;
    // l2 is the texts' left inset; each top text runs to w - l2 at a fixed height, so it keeps its
    // place as the window grows.
    const std::int32_t l2 = t(22);
    RecdonePaint paint;
    paint.texts.push_back({RecdoneFont::Heading, palette.text, {l2, t(14), w - l2, t(42)}, u"Recording saved"});
    paint.texts.push_back({RecdoneFont::Small, palette.text_dim, {l2, t(44), w - l2, t(66)}, model.info_text});
    RecdoneText path{RecdoneFont::Small, palette.text_hint, {l2, t(66), w - l2, t(88)}, display_text(model.mp4_path)};
    path.end_ellipsis = true;
    paint.texts.push_back(std::move(path));

    const Rect& s = model.strip;
    if (!model.thumbnails.empty() && model.duration > 0) {
        const std::int32_t strip_h = s.height();
        std::int32_t x = s.left;
        // Thumbnails are laid left to right at the strip's height and their own aspect, and the
        // loop stops once the strip is full, so later ones are not drawn.
        for (std::size_t i = 0; i < model.thumbnails.size() && x < s.right; ++i) {
            const Thumbnail& thumb = model.thumbnails[i];
            const float tw = float(thumb.width), th = float(thumb.height);
            const std::int32_t dw = float_to_int(std::max(2.0f, float(strip_h) * tw / th));
            const std::int32_t dest = std::min(dw, s.right - x);
            // A cut thumbnail keeps its scale: with a strip 254 high and 832 wide and 160 × 90
            // thumbnails, the first is 451 wide from 160 columns, the second 381 wide from 135
            // columns, and the strip is then full.
            const std::int32_t source = float_to_int(std::max(1.0f, float(dest) / float(dw) * tw));
            paint.thumbnails.push_back({i, x, dest, source});
            x += dest;
        }
        const std::int32_t sx = recdone_time_to_x(s, model.duration, model.trim_start);
        const std::int32_t ex = recdone_time_to_x(s, model.duration, model.trim_end);
        // A shade is added only on a side where the range does not reach the strip's edge.
        if (s.left < sx) paint.shades.push_back({s.left, s.top, sx, s.bottom});
        if (ex < s.right) paint.shades.push_back({ex, s.top, s.right, s.bottom});
        // At scale 1 each handle is 4 pixels wide, since t(5)/2 is 2 on each side, and reaches 3
        // pixels above and below the strip.
        const std::int32_t hw = t(5) / 2, hy = t(3);
        paint.handles.push_back({sx - hw, s.top - hy, sx + hw, s.bottom + hy});
        paint.handles.push_back({ex - hw, s.top - hy, ex + hw, s.bottom + hy});
        paint.trim_label = RecdoneText{RecdoneFont::Small,
                                       palette.text_dim,
                                       {s.left, s.bottom + t(6), s.right, s.bottom + t(28)},
                                       recdone_trim_label(model.trim_start, model.trim_end)};
    }

    // The status band runs from t(86) to t(62) above the client's bottom, just above the button
    // row at t(52).
    if (model.status)
        paint.status =
            RecdoneText{RecdoneFont::Small, palette.accent, {t(24), h - t(86), w - t(24), h - t(62)}, *model.status};

    for (std::size_t i = 0; i < model.buttons.size(); ++i) {
        const RecdoneButton& b = model.buttons[i];
        // Index 0 is drawn as the accent button; the others use the text colour when hovered and
        // the dim one otherwise.
        const bool play = i == 0;
        const std::uint32_t text = play                             ? palette.accent_text
                                   : std::int32_t(i) == model.hover ? palette.text
                                                                    : palette.text_dim;
        RecdoneText label{RecdoneFont::Button, text, b.rect, std::u16string(b.label)};
        label.centred = true;
        paint.buttons.push_back({b.rect, play ? palette.accent : palette.control,
                                 play ? palette.accent : palette.border, std::move(label)});
    }
    paint.corner = t(10);
    return paint;
}

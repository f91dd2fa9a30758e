// The picker window: creates it, runs its loop, decodes its messages into the
// picker model's handlers and paints the tiles.
#include "workflow/picker/picker.h"

#include "core/base/dib_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi.h"
#include "core/base/window_win.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "core/base/winapi_handles.h"
#include "core/theme/theme.h"
#include "workflow/picker/tiles.h"

namespace {

using UniqueFont = OwnedGdi<HFONT>;

// Owned by run_picker and handed to the window as its creation parameter. model.tiles holds the
// pointer's hit rectangles (the slots), tiles holds what is drawn; width and height are the client
// size and footer is the footer's line, both in client pixels.
struct PickerState {
    PickerModel model;
    std::vector<PickerTile> tiles;
    UniqueFont label_font;
    UniqueFont footer_font;
    Palette palette{};
    int width = 0;
    int height = 0;
    Rect footer;
};

constexpr wchar_t picker_class[] = L"zandroval_picker";
constexpr wchar_t picker_title[] = L"Zandroval \u2014 pick a matte";

// Stores the answer and destroys the window, which ends the loop.
void finish_picker(HWND window, PickerState& state, PickerOutcome outcome) {
    // The answer must be stored before DestroyWindow: the resulting WM_DESTROY posts the quit, and
    // run_picker reads the outcome once the loop ends.
    store_picker_outcome(state.model, std::move(outcome));
    DestroyWindow(window);
}

// Runs the overlay once more for a re-shoot; the picker stays open when it is
// cancelled or fails.
void snip_again(HWND window, PickerState& state) {
    // A second request while the overlay already runs, for instance from the hotkey, is dropped.
    if (!begin_snip_again(state.model)) return;
    // run_overlay runs to its end here, inside this handler; for that whole time busy keeps
    // picker_deactivated from cancelling.
    std::optional<PickerOutcome> outcome = end_snip_again(state.model, run_overlay());
    if (outcome) {
        finish_picker(window, state, std::move(*outcome));
    } else {
        // Cancelled or failed: bring the picker back in front of whatever the overlay left
        // focused.
        SetForegroundWindow(window);
    }
}

// Carries out a handler's effects; false when the window was destroyed.
bool carry_out(HWND window, PickerState& state, PickerEffects effects) {
    // A finish overrides repaint and snip_again, since the window no longer exists after it.
    if (effects.finish) {
        finish_picker(window, state, std::move(*effects.finish));
        return false;
    }
    carry_out_common(window, {.repaint = effects.repaint});
    // The repaint is requested first, so the selection is shown current before the overlay takes
    // over.
    if (effects.snip_again) snip_again(window, state);
    return true;
}

void draw_strip(HDC dc, const PickerState& state) {
    const Palette& palette = state.palette;
    fill_rect(dc, {0, 0, state.width, state.height}, palette.panel);
    // Labels are drawn over the panel fill without painting their own background boxes.
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < state.tiles.size(); ++i) {
        const PickerTile& t = state.tiles[i];
        const BITMAPINFO info = top_down_dib_info(t.width, t.height);
        // Drawn at 1:1, source and destination the same size, from a top-down DIB.
        StretchDIBits(dc, t.x, t.y, t.width, t.height, 0, 0, t.width, t.height, t.pixels.data(), &info, DIB_RGB_COLORS,
                      SRCCOPY);
        const bool selected = static_cast<std::int32_t>(i) == state.model.selected;
        if (selected) {
            // A 2-px ring with a 1-px gap of panel colour around the image.
            fill_rect(dc, {t.x - 3, t.y - 3, t.x + t.width + 3, t.y - 1}, palette.accent);
            fill_rect(dc, {t.x - 3, t.y + t.height + 1, t.x + t.width + 3, t.y + t.height + 3}, palette.accent);
            fill_rect(dc, {t.x - 3, t.y - 3, t.x - 1, t.y + t.height + 3}, palette.accent);
            fill_rect(dc, {t.x + t.width + 1, t.y - 3, t.x + t.width + 3, t.y + t.height + 3}, palette.accent);
        }
        // The label is centred across the whole slot, in a 20-px band 2 px below the image, inside
        // the 22 px that picker_hit_tile adds.
        draw_text_line(dc, state.label_font.get(), selected ? palette.accent : palette.text,
                       {t.slot_x, t.y + t.height + 2, t.slot_x + t.slot_width, t.y + t.height + 22}, t.label,
                       DT_CENTER | DT_NOPREFIX);
    }
    // Where the work area is narrower than the footer, its end gives way to an ellipsis.
    draw_text_line(dc, state.footer_font.get(), palette.text_hint, state.footer, picker_footer_text,
                   DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// A text's width as the strip draws it, in one of its fonts.
std::int32_t text_width(HFONT font, std::u16string_view text) {
    HDC dc = GetDC(nullptr);
    // Without a screen DC the width is 0, so this text widens nothing in the layout.
    if (dc == nullptr) return 0;
    std::int32_t width = 0;
    {
        // The inner scope puts the previous font back before ReleaseDC returns the DC.
        SelectedObject with_font(dc, font);
        RECT r{0, 0, 0, 0};
        const std::wstring wide = to_wide(text);
        // DT_CALCRECT only measures; on failure the width stays 0.
        if (DrawTextW(dc, wide.data(), int(wide.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT) != 0)
            width = r.right - r.left;
    }
    ReleaseDC(nullptr, dc);
    return width;
}

void paint(HWND window, const PickerState& state) {
    const WindowPaint paint(window);
    paint_buffered(paint.dc(), state.width, state.height, [&](HDC dc) { draw_strip(dc, state); });
}

// Signed 16-bit, so a coordinate left of or above the client stays negative: 0xFFFF gives -1, not
// 65535.
std::int32_t low_x(LPARAM lp) { return static_cast<std::int16_t>(LOWORD(lp)); }
std::int32_t high_y(LPARAM lp) { return static_cast<std::int16_t>(HIWORD(lp)); }

LRESULT CALLBACK picker_window_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) return attach_window_state(window, wp, lp);
    PickerState* state = window_state<PickerState>(window);
    switch (message) {
    // Handled even without state, so the quit is posted whenever the window goes.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    // Messages that need state and arrive before it is attached are swallowed with 0 rather than
    // passed to the default procedure.
    if (state == nullptr) {
        const bool needs_state = message == WM_ACTIVATE || message == WM_PAINT || message == WM_KEYDOWN ||
                                 message == WM_KEYUP || message == WM_MOUSEMOVE || message == WM_LBUTTONUP ||
                                 message == WM_SNIP_AGAIN;
        return needs_state ? 0 : DefWindowProcW(window, message, wp, lp);
    }
    switch (message) {
    case WM_ACTIVATE:
        // Only a loss of activation counts; gaining it is ignored.
        if (LOWORD(wp) == WA_INACTIVE)
            carry_out(window, *state, picker_deactivated(state->model, std::chrono::steady_clock::now()));
        return 0;
    case WM_PAINT: paint(window, *state); return 0;
    case WM_KEYDOWN: carry_out(window, *state, picker_key(state->model, static_cast<std::uint32_t>(wp))); return 0;
    case WM_KEYUP: carry_out(window, *state, picker_key_up(state->model, static_cast<std::uint32_t>(wp))); return 0;
    case WM_MOUSEMOVE: carry_out(window, *state, picker_moved(state->model, low_x(lp), high_y(lp))); return 0;
    case WM_LBUTTONUP: carry_out(window, *state, picker_released(state->model, low_x(lp), high_y(lp))); return 0;
    // Posted by the picker's own loop when either hotkey fires.
    case WM_SNIP_AGAIN: snip_again(window, *state); return 0;
    default: return DefWindowProcW(window, message, wp, lp);
    }
}

}  // namespace

Result<PickerOutcome> run_picker(std::vector<RasterImage> previews, const std::vector<MatteStyle>& styles,
                                 std::size_t start, MonitorHandle monitor) {
    Result<Rect> work = monitor_work_area(to_hmonitor(monitor));
    if (!work) return fail(std::move(work).error().context("monitor info"));

    // Kept on the heap past the window's life, so the outcome can still be read after the loop
    // ends.
    auto state = std::make_unique<PickerState>();
    state->label_font = create_ui_font(14, FW_NORMAL);
    state->footer_font = create_ui_font(12, FW_NORMAL);

    std::vector<PreviewExtent> extents;
    std::vector<std::u16string> labels;
    for (std::size_t i = 0; i < previews.size(); ++i) {
        extents.push_back({previews[i].width, previews[i].height});
        // Styles fewer than previews: the extra tiles get an empty style name.
        labels.push_back(picker_tile_label(i, i < styles.size() ? styles[i].name : std::string_view()));
    }
    // The layout measures with the same two fonts the strip later draws with, so the slots fit the
    // labels as drawn.
    const PickerState& fonts = *state;
    PickerLayout layout =
        layout_picker_strip(*work, extents, labels, [&fonts](PickerFont font, std::u16string_view text) {
            return text_width(font == PickerFont::Label ? fonts.label_font.get() : fonts.footer_font.get(), text);
        });

    state->tiles = make_picker_tiles(previews, styles, layout);
    // The previews are not used again after this point.
    previews.clear();
    // The pointer's targets are the slots: a label wider than its image is part of it.
    for (const PickerTile& t : state->tiles)
        state->model.tiles.push_back({.x = t.slot_x, .y = t.y, .width = t.slot_width, .height = t.height});
    state->width = clamp_to_i32(layout.width);
    state->height = clamp_to_i32(layout.height);
    state->footer = layout.footer;
    state->model.opened_at = std::chrono::steady_clock::now();
    state->palette = current_palette();
    // Clamped into range. Example: start 9 with three tiles selects tile 2; with no tiles it is 0.
    state->model.selected =
        static_cast<std::int32_t>(std::min(start, std::max<std::size_t>(state->tiles.size(), 1) - 1));

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_win32_error());
    HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
    if (cursor == nullptr) return fail(last_win32_error());
    register_window_class(
        instance,
        {.name = picker_class, .procedure = picker_window_proc, .style = CS_HREDRAW | CS_VREDRAW, .cursor = cursor});

    HWND window = create_window(instance,
                                {.ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,  // off the taskbar, above everything
                                 .class_name = picker_class,
                                 .title = picker_title,
                                 .style = WS_POPUP | WS_VISIBLE,
                                 .x = clamp_to_i32(layout.x),
                                 .y = clamp_to_i32(layout.y),
                                 .width = state->width,
                                 .height = state->height},
                                state.get());
    if (window == nullptr) return fail(last_win32_error());
    // Rounded corners with a 16-px ellipse, over the whole window.
    give_window_region(window, OwnedGdi<HRGN>(CreateRoundRectRgn(0, 0, state->width, state->height, 16, 16)));
    // Takes the focus so that keys reach the picker and a later loss of activation can cancel it.
    SetForegroundWindow(window);

    // Either hotkey shoots again from the picker. A quit that was not the picker's own
    // leaves the window standing; destroyed without its state, its WM_DESTROY posts
    // the quit again for the caller's loop.
    run_window_loop(window, {.hotkey_message = WM_SNIP_AGAIN});
    // Destroyed without an answer, for example by a quit the picker did not post: treated as
    // Cancel.
    if (!state->model.outcome) return PickerOutcome{PickerOutcome::Cancel{}};
    return std::move(*state->model.outcome);
}

// The settings window: opening, the window procedure, painting and the folder picker.
// The procedure decodes messages and hands them to the portable model; the model
// decides what a click writes and what a paint draws.
#include "shell/settings/settings.h"

#include "core/base/winapi.h"

#include <shobjidl.h>
#include <windowsx.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/appicon/appicon_win.h"
#include "core/base/dpi_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_frame_win.h"
#include "core/base/window_win.h"
#include "core/config/config.h"
#include "core/output/shell_actions.h"
#include "core/theme/theme.h"
#include "shell/autostart/autostart.h"
#include "shell/printscreen/held.h"
#include "shell/printscreen/printscreen.h"
#include "shell/settings/model.h"

namespace {

constexpr wchar_t settings_class[] = L"zandroval_settings";

using FontOwner = OwnedGdi<HFONT>;

struct SettingsState {
    SettingsModel model;
    Palette palette;
    FontOwner label_font;
    FontOwner small_font;
    // A click can run a modal loop (the folder picker, a message box) in which the
    // window may be destroyed; the state then outlives the click and is released
    // after it.
    bool in_click = false;
    bool destroyed = false;
};

// The open settings window, or null. Written with atomic exchanges.
std::atomic<HWND> settings_window{nullptr};

template <class T>
struct ComRelease {
    void operator()(T* p) const { p->Release(); }
};
template <class T>
using ComOwner = std::unique_ptr<T, ComRelease<T>>;

// The system's folder picker, modal to owner. None when cancelled or on any failure.
std::optional<std::u16string> pick_folder(HWND owner) {
    IFileOpenDialog* raw = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&raw))))
        return std::nullopt;
    ComOwner<IFileOpenDialog> dialog(raw);
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) return std::nullopt;
    if (FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM))) return std::nullopt;
    if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelling is a failure too
    IShellItem* raw_item = nullptr;
    if (FAILED(dialog->GetResult(&raw_item))) return std::nullopt;
    ComOwner<IShellItem> item(raw_item);
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::u16string result = to_u16(path);
    CoTaskMemFree(path);
    return result;
}

SettingsServices platform_services(HWND window) {
    SettingsServices s;
    s.pick_folder = [window] { return pick_folder(window); };
    s.refuse_folder = [window] {
        MessageBoxW(window, L"This folder's name cannot be stored in the settings.", L"Zandroval",
                    MB_OK | MB_ICONWARNING);
    };
    s.update_config = [](const std::function<void(Config&)>& change) { update_config(change); };
    s.load_config = [] { return load_config(); };
    s.save_folder = [](const Config& c) { return save_folder(c); };
    s.video_folder = [](const Config& c) { return video_folder(c); };
    s.open_folder = [](const std::u16string& folder) { open_folder(folder); };
    s.autostart_enabled = [] { return autostart_enabled(); };
    s.set_autostart = [](bool on) { (void)set_autostart(on); };  // the checkbox shows the outcome
    s.printscreen_held = [] { return held_hotkeys().printscreen; };
    s.snipping_owns_printscreen = [] { return snipping_owns_printscreen(); };
    s.take_over_printscreen = [] { return take_over_printscreen(); };
    s.give_back_printscreen = [] { give_back_printscreen(); };
    s.tell_takeover_failed = [window] {
        std::wstring text = wide_from_utf8(takeover_failed_text);
        MessageBoxW(window, text.c_str(), L"Zandroval", MB_OK | MB_ICONWARNING);
    };
    return s;
}

void draw_rounded_button(HDC dc, const Rect& rect, const std::u16string& label, const SettingsState& state,
                         bool selected, bool hovered) {
    SettingsLook look = button_look(state.palette, selected, hovered);
    round_rect(dc, rect, scaled(state.model.ui_scale, 10), look.fill, look.pen);
    draw_text_line(dc, state.label_font.get(), look.text, rect, label, DT_CENTER);
}

void draw_checkbox(HDC dc, const Rect& rect, const std::u16string& label, const SettingsState& state, bool checked) {
    const float scale = state.model.ui_scale;
    Rect square = checkbox_square(scale, rect);
    SettingsLook look = checkbox_look(state.palette, checked);
    round_rect(dc, square, scaled(scale, 6), look.fill, look.pen);
    if (checked) draw_text_line(dc, state.small_font.get(), look.text, square, u"\u2713", DT_CENTER);
    Rect text{square.right + scaled(scale, 10), rect.top, rect.right, rect.bottom};
    draw_text_line(dc, state.label_font.get(), state.palette.text, text, label, 0);
}

void draw_window(HDC memory, const SettingsState& state) {
    fill_rect(memory, {0, 0, state.model.client_width, state.model.client_height}, state.palette.background);
    SetBkMode(memory, TRANSPARENT);

    // The registry-backed switches are read at every paint, so they show what the
    // registry holds now.
    SettingsReadings readings{save_folder(state.model.config), video_folder(state.model.config), autostart_enabled(),
                              held_hotkeys(), snipping_owns_printscreen()};
    for (const SettingsDrawItem& item : settings_display_list(state.model, state.palette, readings)) {
        if (auto* t = std::get_if<SettingsTextItem>(&item)) {
            HFONT font = t->font == SettingsFont::Label ? state.label_font.get() : state.small_font.get();
            // Folder paths are shown as they are: no "&" prefix processing.
            draw_text_line(memory, font, t->colour, t->rect, t->text,
                           t->end_ellipsis ? DT_END_ELLIPSIS | DT_NOPREFIX : 0);
        } else if (auto* b = std::get_if<SettingsButtonItem>(&item)) {
            draw_rounded_button(memory, b->rect, b->label, state, b->selected, b->hovered);
        } else if (auto* c = std::get_if<SettingsCheckboxItem>(&item)) {
            draw_checkbox(memory, c->rect, c->label, state, c->checked);
        }
    }
}

void paint(HWND window, const SettingsState& state) {
    const WindowPaint paint(window);
    paint_buffered(paint.dc(), state.model.client_width, state.model.client_height,
                   [&](HDC memory) { draw_window(memory, state); });
}

void apply_theme(HWND window, SettingsState& state) {
    state.palette = current_palette();
    apply_title_bar_theme(from_hwnd(window), state.palette.background, state.palette.is_light != 0);
}

// Carries out a handler's effects.
void carry_out(HWND window, const SettingsEffects& effects) { carry_out_common(window, {.repaint = effects.repaint}); }

// Lifts the window to the topmost band and back, which brings it above every other
// window without keeping it on top, then gives it the foreground.
void bring_forward(HWND window) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
}

LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) return attach_window_state(window, wparam, lparam);
    auto* state = window_state<SettingsState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);

    switch (message) {
    case WM_PAINT: paint(window, *state); return 0;
    case WM_ERASEBKGND: return 1;  // painting covers the whole client
    case WM_MOUSEMOVE:
        carry_out(window, settings_moved(state->model, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
        return 0;
    case WM_LBUTTONUP: {
        state->in_click = true;
        const SettingsEffects effects =
            settings_released(state->model, platform_services(window), GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        state->in_click = false;
        if (state->destroyed) {
            delete state;  // left to the click by WM_NCDESTROY
            return 0;
        }
        carry_out(window, effects);
        return 0;
    }
    case WM_SETTINGCHANGE:
        apply_theme(window, *state);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    // On a monitor of another DPI the client keeps the layout's size.
    case wm_getdpiscaledsize:
        return answer_dpi_scaled_size(window, wparam, lparam, {state->model.client_width, state->model.client_height});
    case WM_DPICHANGED:
        return keep_client_at_dpi_change(window, lparam, {state->model.client_width, state->model.client_height});
    case WM_NCDESTROY: {
        std::unique_ptr<SettingsState> owned = take_window_state<SettingsState>(window);
        HWND expected = window;
        settings_window.compare_exchange_strong(expected, nullptr);
        if (owned->in_click) owned.release()->destroyed = true;
        return 0;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

bool settings_window_open() { return settings_window.load() != nullptr; }

void open_settings() {
    if (HWND open = settings_window.load(); open != nullptr && IsWindow(open)) {
        bring_forward(open);
        return;
    }

    const float scale = settings_ui_scale(system_dpi());
    auto state = std::make_unique<SettingsState>();
    state->model = make_settings_model(scale, load_config());
    state->label_font = create_ui_font(scaled(scale, 15), FW_NORMAL);
    state->small_font = create_ui_font(scaled(scale, 12), FW_NORMAL);
    state->palette = current_palette();
    const std::int32_t w = state->model.client_width, h = state->model.client_height;

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return;

    register_window_class(module, {.name = settings_class,
                                   .procedure = settings_window_proc,
                                   .style = CS_HREDRAW | CS_VREDRAW,
                                   .cursor = LoadCursorW(nullptr, IDC_ARROW),  // null on failure: no cursor
                                   .icon = app_icon()});

    // A caption with the system menu and close box; no sizing border, no min/max box.
    // Made hidden at the system DPI's outer size, then sized by the frame it has on its
    // monitor and shown.
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    const WindowSize client{w, h};
    const WindowSize outer = outer_size(expected_frame(style, WS_EX_APPWINDOW), client);

    // Centred in the work area of the monitor under the cursor.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    const Rect work = monitor_work_area(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST)).value_or(Rect{});
    const Rect first = centred_in(work, outer);

    // The window releases the state at its WM_NCDESTROY, also when the creation fails
    // after WM_NCCREATE.
    HWND window = create_window_owning(module,
                                       {.ex_style = WS_EX_APPWINDOW,
                                        .class_name = settings_class,
                                        .title = L"Zandroval settings",
                                        .style = style,
                                        .x = first.left,
                                        .y = first.top,
                                        .width = outer.width,
                                        .height = outer.height},
                                       std::move(state));
    if (window == nullptr) return;
    show_sized_window(window, [&](FrameSize frame) { return centred_in(work, outer_size(frame, client)); });

    apply_theme(window, *window_state<SettingsState>(window));
    settings_window.exchange(window);
    bring_forward(window);
}

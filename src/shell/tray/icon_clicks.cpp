#include "shell/tray/icon_clicks.h"

IconClickAction icon_click_action(IconClickFilter& filter, std::uint32_t mouse_message) {
    switch (mouse_message) {
    case icon_left_double_click: filter.after_double_click = true; return IconClickAction::nothing;
    case icon_left_down:
        // A new click: the up of an earlier double click never came (the pointer
        // left the icon first), so this click's up is its own.
        filter.after_double_click = false;
        return IconClickAction::nothing;
    case icon_left_up:
        if (filter.after_double_click) {
            filter.after_double_click = false;
            return IconClickAction::nothing;
        }
        return IconClickAction::capture;
    case icon_right_up: return IconClickAction::menu;
    default: return IconClickAction::nothing;
    }
}

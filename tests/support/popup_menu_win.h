#pragma once
// The popup menu a window of this process has open (TrackPopupMenu), for tests that
// choose an item by clicking at its place on the screen: keyboard input may not
// reach a menu under Wine.
#include <windows.h>

#include <optional>

// The open popup menu: a visible top-level window of the menu class; null when none.
HWND open_popup_menu();
// The screen point at the middle of an item (zero-based position) of the open popup
// menu; nullopt when no menu is open or it has no such item.
std::optional<POINT> popup_menu_item_centre(UINT position);

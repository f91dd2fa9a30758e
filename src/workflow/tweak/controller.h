#pragma once
// The tweak editor's input, free of the platform: what a press, a move, a release, a
// double-click, a key, a character, the caret timer, a new size, the cursor question
// and a re-shoot do to the editor's state. The window procedure decodes a message,
// calls one of these handlers and carries out the effects it returns; renders of the
// preview, commands, the error box and the overlay go through the services record.
#include <cstdint>

#include "workflow/tweak/commands.h"
#include "workflow/tweak/effects.h"
#include "workflow/tweak/geometry.h"
#include "workflow/tweak/services.h"
#include "workflow/tweak/state.h"

// The editor as its window holds it: the state, the services it works over, the
// first half of a character outside the Basic Multilingual Plane while its second
// half is still to come, and the window, which owns the editor's error boxes.
struct TweakEditor {
    TweakState state;
    TweakServices services;
    char16_t pending_high_surrogate = 0;
    WindowHandle window = WindowHandle::none;
};

// The cursor over the client, by the platform's standard cursor it stands for.
enum class TweakCursor : std::uint8_t { Arrow, Cross, SizeAll, SizeNwse, SizeNesw };

// Virtual-key codes the editor reacts to.
inline constexpr std::uint32_t tweak_vk_return = 0x0D;
inline constexpr std::uint32_t tweak_vk_escape = 0x1B;
inline constexpr std::uint32_t tweak_vk_delete = 0x2E;

// Drags and new shapes render at most this often.
inline constexpr std::chrono::milliseconds tweak_drag_render_interval{16};

// WM_LBUTTONDOWN. A press on the slider (8 pixels of grace) drags it; a press on the
// side panel elsewhere only ends typing, whatever capture margin reaches under it.
TweakEffects tweak_pressed(TweakEditor& editor, ClientPoint point);
// WM_MOUSEMOVE: the slider, a drag, a new shape's end, or the hover marks.
TweakEffects tweak_moved(TweakEditor& editor, ClientPoint point);
// WM_LBUTTONUP: ends a gesture, or runs the control under the point.
TweakEffects tweak_released(TweakEditor& editor, ClientPoint point);
// WM_CAPTURECHANGED for another window (or none): a dialog, a menu or Alt+Tab took the
// mouse. A gesture under way ends as its release would, where the pointer was last
// seen, without a control acting and without releasing the mouse; otherwise nothing.
TweakEffects tweak_capture_lost(TweakEditor& editor);
// WM_LBUTTONDBLCLK: a Text under the point is typed into again.
TweakEffects tweak_double_clicked(TweakEditor& editor, ClientPoint point);
// The modifier keys held with a key. AltGr arrives as Ctrl and Alt together.
struct TweakModifiers {
    bool ctrl = false;
    bool alt = false;
};

// WM_KEYDOWN with the virtual-key code. Esc while typing a new text removes it; while
// typing into an existing one (a double-click) it gives the text back as it was;
// otherwise it asks to close (tweak_close_requested). Ctrl+Z (Alt up) undoes; the letter and digit
// shortcuts act only with neither Ctrl nor Alt held, so an AltGr letter (Ctrl+Alt+Z
// types "ż" on a Polish keyboard) does nothing here and reaches tweak_char as typed.
TweakEffects tweak_key(TweakEditor& editor, std::uint32_t vk, TweakModifiers modifiers);
// WM_CHAR with one UTF-16 unit: surrogate pairs are joined, unpaired halves dropped.
TweakEffects tweak_char(TweakEditor& editor, char16_t unit);
// WM_TIMER of the caret.
TweakEffects tweak_caret_timer(TweakEditor& editor);
// WM_SIZE: a zero width or height (minimised) keeps the layout.
TweakEffects tweak_resized(TweakEditor& editor, std::int32_t width, std::int32_t height);
// WM_SETCURSOR over the client, with the pointer's client position.
TweakCursor tweak_cursor(const TweakState& state, ClientPoint point);
// WM_CLOSE, and Esc while not typing. With a change (tweak_has_changes) the user is
// asked first, in a box owned by the editor: Yes closes, No leaves everything as it
// was. With none the editor closes at once. While the question is open a second
// request does nothing. The end of the session and a re-shoot close without it.
TweakEffects tweak_close_requested(TweakEditor& editor);
// WM_RESHOOT: runs the overlay unless one already runs for a re-shoot. A selection
// becomes the outcome and closes the editor; a cancel or a failure (dropped) brings
// the editor back to the front.
TweakEffects tweak_reshoot(TweakEditor& editor);

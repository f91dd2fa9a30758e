#pragma once
// The settings window: folders, export quality, start with Windows, the PrtScn key,
// the GIF switch and the recording audio source. Every click takes effect at once.

// Opens the settings window, or brings the open one to the front (at most one exists).
// Returns at once: the window lives on whatever message loop runs on the main thread
// and posts no quit message when it closes. Failures are silent. Main thread only.
void open_settings();

// True while a settings window exists. The "--settings" command's loop ends when it
// turns false. Main thread only.
bool settings_window_open();

#pragma once
// The "Recording saved" window: the recording's length, frame count and size, its
// path, a strip of thumbnails with a trim range over it, and the buttons Play, Save
// trim, Show in folder, Copy and Delete. Opened after a recording has been written;
// it lives on whatever message loop runs on the main thread and posts no quit
// message when it closes. Several can be open at once. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/handles.h"
#include "recording/recdone/model.h"

// Opens the window for a finished recording with the real services, centred in the
// work area of the monitor it was recorded on (the primary's when that monitor is
// gone) and never larger than that work area; every failure is swallowed.
void open_recdone_window(const std::u16string& mp4_path, const std::optional<std::u16string>& gif_path,
                         std::uint32_t frames_written, std::uint64_t seconds, MonitorHandle monitor);

// The same over the given services (tests pass fakes); the window keeps its own
// copy. Returns the window, or none when it could not be made.
WindowHandle open_recdone_window_with(RecdoneServices services, const std::u16string& mp4_path,
                                      const std::optional<std::u16string>& gif_path, std::uint32_t frames_written,
                                      std::uint64_t seconds, MonitorHandle monitor);

// The model of an open "Recording saved" window, for tests that look at its trim
// range and status; null for any other window.
const RecdoneModel* recdone_window_model(WindowHandle window);

// The file services of the platform (size, open, show in folder, copy as a file drop,
// delete); probe and trim are left empty.
RecdoneServices recdone_file_services();
// recdone_file_services with probe_recording and trim_recording. Defined beside the
// probe and the trim (services_win.cpp), together with open_recdone_window.
RecdoneServices real_recdone_services();

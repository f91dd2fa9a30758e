#pragma once
// The recording session: names the files, runs the toolbar while the recorder
// thread records, then finishes: the recorder's error, the GIF, the summary line,
// the MP4 on the clipboard and the "Recording saved" window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "recording/record/records.h"

struct RecordingFiles {
    std::u16string mp4;
    std::u16string gif;
};

// "zandroval-{stamp}.mp4" and "zandroval-{stamp}.gif" in the folder; the stamp is
// the local start time as "%Y%m%d-%H%M%S".
RecordingFiles recording_files(const std::u16string& folder, std::string_view stamp);

struct SessionFinishServices {
    std::function<Status(const GifFrameList& gif, const std::u16string& path)> export_gif;
    std::function<void(const std::string& line)> print_line;
    std::function<Status(const std::u16string& file)> copy_file_to_clipboard;
    std::function<void(const std::u16string& mp4, const std::optional<std::u16string>& gif,
                       std::uint32_t frames_written, std::uint64_t seconds, MonitorHandle monitor)>
        open_recdone_window;
    // The monotonic clock the state's start was taken with.
    std::function<std::chrono::nanoseconds()> now;
};

// After the recorder has ended: its stored error is the session's; otherwise the GIF
// (when frames came back; a failed export is dropped), "recorded {} frames -> {}",
// the MP4 on the clipboard (a failure is dropped) and the "Recording saved" window
// with the length in whole seconds from the state's start to now, on the monitor the
// toolbar was on. A recording that the end of the user's session stopped leaves out
// the GIF and the window: the system may end the process at any moment after that,
// and the program cannot tell whether the user called the end off.
Status finish_recording_session(const RecordingState& state, const std::optional<GifFrameList>& gif_frames,
                                const RecordingFiles& files, const SessionFinishServices& services,
                                bool stopped_by_session_end = false, MonitorHandle monitor = MonitorHandle::none);

// --- Windows ---

// Records the target to the video folder until the toolbar closes (Stop, Esc, a
// WM_CLOSE from outside, or the recorder failing), then finishes as above. Runs the
// toolbar's message loop on the calling thread. The recording is registered with
// process_session_end: a user's session that ends stops it and waits for its file
// within the shared deadline; the GIF and the "Recording saved" window are then left
// out. A recording started after that end is over records as usual.
Status run_recording_session(const CaptureTarget& target, bool record_gif);

/*
 * Names a recording's two output files from a stamp, and finishes a session once the recorder has
 * ended. A stored error is returned as the failure. Otherwise the GIF is exported when there are
 * frames and time allows, the frame count is printed, the MP4 is put on the clipboard and the done
 * window opens.
 */
#include "recording/record/session.h"

#include <fmt/format.h>

#include "core/base/utf.h"
#include "core/output/output.h"

RecordingFiles recording_files(const std::u16string& folder, std::string_view stamp) {
    // For a stamp "s" the files are zandroval-s.mp4 and zandroval-s.gif in the folder.
    const std::u16string stem = u"zandroval-" + utf8_to_utf16_lossy(stamp);
    return RecordingFiles{join_path(folder, stem + u".mp4"), join_path(folder, stem + u".gif")};
}

Status finish_recording_session(const RecordingState& state, const std::optional<GifFrameList>& gif_frames,
                                const RecordingFiles& files, const SessionFinishServices& services,
                                bool stopped_by_session_end, MonitorHandle monitor) {
    if (std::optional<std::string> error = state.error()) return fail(std::move(*error));

    // The system ends the process within seconds: the MP4 is what counts.
    std::optional<std::u16string> gif;
    // The GIF path reaches the window only when the export reported success.
    if (!stopped_by_session_end && gif_frames && !gif_frames->frames.empty() &&
        services.export_gif(*gif_frames, files.gif))
        gif = files.gif;

    const std::uint32_t frames = state.frames_written.load();
    services.print_line(fmt::format("recorded {} frames -> {}", frames, utf16_to_utf8_lossy(files.mp4)));
    (void)services.copy_file_to_clipboard(files.mp4);

    const std::chrono::nanoseconds length = services.now() - state.start;
    // Whole seconds, truncated: 2.9 s gives 2, and a zero or negative length gives 0.
    const std::uint64_t seconds = length.count() > 0 ? std::uint64_t(length.count() / 1'000'000'000) : 0;
    if (!stopped_by_session_end) services.open_recdone_window(files.mp4, gif, frames, seconds, monitor);
    return {};
}

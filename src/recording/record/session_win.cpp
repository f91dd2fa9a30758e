#include "recording/record/session.h"

#include <windows.h>

#include <ctime>
#include <memory>
#include <thread>

#include "core/base/clock.h"
#include "core/base/diag.h"
#include "core/base/winapi.h"
#include "core/config/config.h"
#include "core/output/clipboard.h"
#include "core/output/output.h"
#include "recording/recdone/recdone.h"
#include "recording/record/gif_export.h"
#include "recording/record/recorder_win.h"
#include "recording/record/toolbar_win.h"

namespace {

std::string local_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

HMONITOR toolbar_monitor(const CaptureTarget& target) {
    if (target.kind == CaptureTarget::region_kind) return reinterpret_cast<HMONITOR>(target.handle);
    return MonitorFromWindow(reinterpret_cast<HWND>(target.handle), MONITOR_DEFAULTTOPRIMARY);
}

}  // namespace

Status run_recording_session(const CaptureTarget& target, bool record_gif) {
    const Config config = load_config();
    const AudioSource audio = audio_source_from_setting(config.record_audio);
    const std::u16string folder = video_folder(config);
    if (Status made = create_folder_all(folder); !made) return made;
    const RecordingFiles files = recording_files(folder, local_stamp());

    auto state = std::make_shared<RecordingState>(monotonic_now());
    // The recorder's result outlives the session when the session lets it go.
    auto result = std::make_shared<std::optional<std::vector<GifFrame>>>();
    RecorderJob job{target, files.mp4, state, record_gif, audio};
    std::thread recorder(
        [job = std::move(job), result]() mutable { *result = recorder_thread(std::move(job), real_recorder_hooks()); });

    if (Status shown = run_recording_toolbar(state, toolbar_monitor(target)); !shown) {
        // The recorder sees stop and ends by itself, leaving its file.
        state->stop = true;
        recorder.detach();
        return shown;
    }
    state->stop = true;
    recorder.join();

    SessionFinishServices services{
        [](std::span<const GifFrame> frames, const std::u16string& path) { return export_gif(frames, path); },
        [](const std::string& line) { eprintln("{}", line); },
        copy_file_to_clipboard,
        open_recdone_window,
        monotonic_now,
    };
    return finish_recording_session(*state, *result, files, services);
}

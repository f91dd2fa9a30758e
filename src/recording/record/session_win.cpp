#include "recording/record/session_win.h"

#include <windows.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <thread>

#include "core/base/clock.h"
#include "core/base/diag.h"
#include "core/base/session_end.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/config/config.h"
#include "core/output/clipboard.h"
#include "core/output/output.h"
#include "recording/recdone/recdone.h"
#include "recording/record/gif_export.h"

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

RecordingSessionHooks real_recording_session_hooks() {
    return RecordingSessionHooks{
        real_recorder_hooks(),
        real_toolbar_services(),
        SessionFinishServices{
            [](const GifFrameList& gif, const std::u16string& path) { return export_gif(gif, path); },
            [](const std::string& line) { eprintln("{}", line); },
            copy_file_to_clipboard,
            open_recdone_window,
            monotonic_now,
        },
    };
}

Status run_recording_session(const CaptureTarget& target, bool record_gif) {
    return run_recording_session(target, record_gif, real_recording_session_hooks());
}

Status run_recording_session(const CaptureTarget& target, bool record_gif, const RecordingSessionHooks& hooks) {
    const Config config = load_config();
    const AudioSource audio = audio_source_from_setting(config.record_audio);
    const std::u16string folder = video_folder(config);
    if (Status made = create_folder_all(folder); !made) return made;
    const RecordingFiles files = recording_files(folder, local_stamp());

    auto state = std::make_shared<RecordingState>(monotonic_now());
    // A user's session that ends stops the recording itself and waits for its file:
    // the toolbar's loop, and so the join below, cannot run while a window's
    // WM_ENDSESSION handler waits. The end is over by the time they run again.
    SessionEnd& session_end = *hooks.toolbar.session_end;
    auto stopped_by_session_end = std::make_shared<std::atomic<bool>>(false);
    struct Registered {
        SessionEnd& end;
        std::uint64_t id;
        ~Registered() { end.remove(id); }
    } registered{session_end, session_end.add({[state, stopped_by_session_end] {
                                                   *stopped_by_session_end = true;
                                                   state->stop = true;
                                               },
                                               [state] { return state->finished.load(); }})};

    // The recorder's result outlives the session when the session lets it go.
    auto result = std::make_shared<std::optional<GifFrameList>>();
    RecorderJob job{target, files.mp4, state, record_gif, audio};
    std::thread recorder([job = std::move(job), result, recorder_hooks = hooks.recorder]() mutable {
        *result = recorder_thread(std::move(job), recorder_hooks);
    });

    // "Recording saved" opens on the same monitor as the toolbar.
    const HMONITOR monitor = toolbar_monitor(target);
    if (Status shown = run_recording_toolbar(state, monitor, hooks.toolbar); !shown) {
        // The recorder sees stop and ends by itself, leaving its file.
        state->stop = true;
        recorder.detach();
        return shown;
    }
    state->stop = true;
    // Only while an end is still under way elsewhere: the system ends the process
    // soon after the deadline, wherever it is.
    if (session_end.ending() &&
        !session_end.wait_until([&state] { return state->finished.load(); }, hooks.toolbar.timing)) {
        recorder.detach();
        return {};
    }
    // A recording that an end stopped has its file finalized by now, or is
    // finalizing it: the end's handlers have all returned (the system may end the
    // process at any moment, or the user called the end off).
    recorder.join();
    return finish_recording_session(*state, *result, files, hooks.finish, stopped_by_session_end->load(),
                                    from_hmonitor(monitor));
}

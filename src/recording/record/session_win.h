#pragma once
// The recording session's platform services (_win.cpp only), as hooks that tests
// replace: the recorder's, the toolbar's and those of the finish.
#include "recording/record/recorder_win.h"
#include "recording/record/session.h"
#include "recording/record/toolbar_win.h"

struct RecordingSessionHooks {
    RecorderHooks recorder;
    ToolbarServices toolbar;
    SessionFinishServices finish;
};

// The system's services.
RecordingSessionHooks real_recording_session_hooks();

// run_recording_session with these services.
Status run_recording_session(const CaptureTarget& target, bool record_gif, const RecordingSessionHooks& hooks);

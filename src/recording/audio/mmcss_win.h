#pragma once
// The Multimedia Class Scheduler's "Audio" task for the audio capture thread, so
// that a busy machine (a game being recorded) does not starve it. avrt.dll is
// reached through system_function (the system folder only, and it stays loaded);
// when it, its exports or the call fail, the thread just runs at its ordinary
// priority.
#include <windows.h>

class AudioThreadTask {
public:
    // Joins the calling thread to the task of that name through the module's
    // AvSetMmThreadCharacteristicsW; the module and task names are for tests.
    explicit AudioThreadTask(const wchar_t* module = L"avrt.dll", const wchar_t* task = L"Audio");
    AudioThreadTask(const AudioThreadTask&) = delete;
    AudioThreadTask& operator=(const AudioThreadTask&) = delete;
    // Leaves the task (AvRevertMmThreadCharacteristics).
    ~AudioThreadTask();

    bool joined() const { return handle_ != nullptr; }

private:
    using Revert = BOOL(WINAPI*)(HANDLE);
    Revert revert_ = nullptr;
    HANDLE handle_ = nullptr;
};

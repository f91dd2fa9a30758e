/*
 * Gives the calling thread a multimedia scheduling task for this object's lifetime. If either
 * function is not obtained from the module, nothing is set, and the destructor reverts only a
 * non-null handle.
 */
#include "recording/audio/mmcss_win.h"

#include "core/base/dpi_win.h"

namespace {

using SetCharacteristics = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);

}  // namespace

AudioThreadTask::AudioThreadTask(const wchar_t* module, const wchar_t* task) {
    const auto set = system_function<SetCharacteristics>(module, "AvSetMmThreadCharacteristicsW");
    revert_ = system_function<Revert>(module, "AvRevertMmThreadCharacteristics");
    if (set == nullptr || revert_ == nullptr) return;
    DWORD task_index = 0;
    handle_ = set(task, &task_index);
}

AudioThreadTask::~AudioThreadTask() {
    if (handle_ != nullptr) revert_(handle_);
}

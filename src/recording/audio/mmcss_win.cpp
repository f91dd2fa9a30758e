#include "recording/audio/mmcss_win.h"

namespace {

using SetCharacteristics = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);

template <class Fn>
Fn resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

AudioThreadTask::AudioThreadTask(const wchar_t* module, const wchar_t* task) {
    module_ = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module_ == nullptr) return;
    const auto set = resolve<SetCharacteristics>(module_, "AvSetMmThreadCharacteristicsW");
    revert_ = resolve<Revert>(module_, "AvRevertMmThreadCharacteristics");
    if (set == nullptr || revert_ == nullptr) return;
    DWORD task_index = 0;
    handle_ = set(task, &task_index);
}

AudioThreadTask::~AudioThreadTask() {
    if (handle_ != nullptr) revert_(handle_);
    if (module_ != nullptr) FreeLibrary(module_);
}

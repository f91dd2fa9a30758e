/*
 * Builds, once per process, the table of real platform services that capture code takes as a
 * parameter; each entry forwards to the run-time-resolved runtime calls, the device's own removal
 * query, the steady clock or the precise sleep.
 */
#include "core/capture/capture_hooks_win.h"

#include <chrono>

#include "core/base/winrt_runtime_win.h"
#include "platform/precise_sleep_win.h"

const CaptureHooks& real_capture_hooks() {
    // A function-local static, so the returned reference stays valid for the rest of the program.
    static const CaptureHooks hooks{
        .activation_factory = [](std::wstring_view class_name,
                                 REFIID iid) { return activation_factory(class_name, iid); },
        .enter_mta = [] { return enter_process_mta(); },
        .device_from_dxgi = [](IUnknown* dxgi_device) { return direct3d11_device_from_dxgi(dxgi_device); },
        .device_removed_reason = [](ID3D11Device* device) { return device->GetDeviceRemovedReason(); },
        .timing =
            {
                .now = [] { return std::chrono::steady_clock::now(); },
                .sleep = precise_sleep,
            },
    };
    return hooks;
}

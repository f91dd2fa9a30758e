#pragma once
// The platform services under the capture-service steps (_win.cpp only): runtime
// activation, entering the multithreaded apartment, the Direct3D interop, the
// device's removal state and the frame-wait timing. Still captures and the recorder thread take them as a
// parameter; real_capture_hooks() gives the system's, tests pass fakes.
#include <windows.h>

#include <d3d11.h>
#include <inspectable.h>

#include <functional>
#include <string_view>

#include "core/base/error.h"
#include "core/capture/wait.h"

struct CaptureHooks {
    // RoGetActivationFactory of a runtime class as iid; returns a reference the
    // caller owns. A failure keeps its HRESULT.
    std::function<Result<void*>(std::wstring_view class_name, REFIID iid)> activation_factory;
    // A reference on the process's multithreaded apartment (CoIncrementMTAUsage).
    std::function<Status()> enter_mta;
    // CreateDirect3D11DeviceFromDXGIDevice; returns a reference the caller owns.
    std::function<Result<IInspectable*>(IUnknown* dxgi_device)> device_from_dxgi;
    // ID3D11Device::GetDeviceRemovedReason: S_OK while the device works, else why
    // it was removed or reset.
    std::function<HRESULT(ID3D11Device* device)> device_removed_reason;
    // The clock and sleeper of the frame waits.
    WaitTiming timing;
};

// The system's services: combase and d3d11 resolved at run time, the steady
// clock and the precise sleep.
const CaptureHooks& real_capture_hooks();

/*
 * Creates Direct3D 11 devices for capture and keeps one per thread. create_d3d_device tries a
 * hardware device, then WARP. The thread functions route through the per-thread cache, so a device
 * found lost can be dropped and replaced on the next request.
 */
#include "core/capture/d3d_device_win.h"

#include "core/base/dpi_win.h"
#include "core/base/winapi.h"
#include "core/capture/device_cache.h"

namespace {

HRESULT try_create_device(D3D_DRIVER_TYPE driver, D3dDevicePair& pair) {
    // Resolved once from the system folder; when the export is missing, ERROR_PROC_NOT_FOUND is
    // returned instead of calling a null pointer.
    static const auto create = system_function<PFN_D3D11_CREATE_DEVICE>(L"d3d11.dll", "D3D11CreateDevice");
    if (create == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return create(nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                  0,  // the runtime's default feature levels
                  D3D11_SDK_VERSION, pair.device.put(), nullptr, pair.context.put());
}

}  // namespace

Result<D3dDevicePair> create_d3d_device() {
    D3dDevicePair pair;
    if (SUCCEEDED(try_create_device(D3D_DRIVER_TYPE_HARDWARE, pair))) return pair;
    // No hardware device (a virtual machine, a remote session): the software rasteriser.
    HRESULT hr = try_create_device(D3D_DRIVER_TYPE_WARP, pair);
    // Only the WARP attempt's HRESULT is reported; the hardware attempt's failure code is not
    // kept.
    if (FAILED(hr)) return fail(make_error("D3D11CreateDevice failed", hresult_error(hr)));
    return pair;
}

Result<D3dDevicePair> thread_d3d_device() { return thread_cached_device<D3dDevicePair>(create_d3d_device); }

void drop_thread_d3d_device() { drop_thread_cached_device<D3dDevicePair>(); }

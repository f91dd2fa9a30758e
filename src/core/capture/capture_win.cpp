#include "core/capture/capture.h"

#include <chrono>

#include "core/base/diag.h"
#include "core/base/duration.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/capture/capture_win.h"
#include "core/capture/d3d_device_win.h"
#include "core/capture/session_win.h"
#include "core/capture/wait.h"

namespace {

// Where the system lacks the capture interfaces, the GDI stand-in answers instead;
// every other failure is the capture's error.
template <class Handle, class StandIn>
Result<RasterImage> capture_handle(Handle handle, const CaptureHooks& hooks, StandIn stand_in) {
    Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> interop = capture_item_interop(hooks);
    if (!interop) {
        if (is_capture_service_missing(interop.error())) return stand_in(handle);
        return fail(interop.error());
    }
    Result<ComPtr<wgc::IGraphicsCaptureItem>> item = create_capture_item(interop->get(), handle);
    if (!item) return fail(item.error());
    return capture_item_frame(item->get(), hooks);
}

// One attempt on a device pair; every object made is released and the session
// and pool closed before it returns.
Result<RasterImage> capture_on_device(const D3dDevicePair& pair, wgc::IGraphicsCaptureItem* item,
                                      const CaptureHooks& hooks) {
    Result<ComPtr<wgc::IDirect3DDevice>> device = wrap_d3d_device(pair.device.get(), hooks);
    if (!device) return fail(device.error());
    Result<wgc::SizeInt32> size = capture_item_size(item);
    if (!size) return fail(size.error());
    Result<CaptureSession> session =
        open_capture_session(device->get(), item, {.pool_size = *size, .capture_cursor = false}, hooks);
    if (!session) return fail(session.error());
    if (Status started = start_capture(*session); !started) return fail(started.error());

    auto frame = wait_for_fresh_frame([&](int ms) { return wait_for_frame(session->pool(), ms, hooks.timing); });
    if (!frame) return fail("no capture frame arrived within 3s");
    Result<ComPtr<ID3D11Texture2D>> texture = frame_texture(frame->get());
    if (!texture) return fail(texture.error());
    wgc::SizeInt32 content{};
    if (HRESULT hr = (*frame)->get_ContentSize(&content); FAILED(hr)) return fail(hresult_error(hr));
    Result<RasterImage> image = read_texture_image(pair, texture->get(), content);
    if (!image) return fail(image.error());
    session->close();
    return image;
}

// Whether a capture failed because its device is gone. Most steps say so with their
// error; a removed device may also just deliver no frame, so for any other failure
// the device itself is asked.
bool device_was_lost(const Error& error, ID3D11Device* device, const CaptureHooks& hooks) {
    return is_device_lost(error) || hooks.device_removed_reason(device) != S_OK;
}

}  // namespace

Result<RasterImage> capture_window(WindowHandle window) {
    return capture_window(to_hwnd(window), real_capture_hooks());
}

Result<RasterImage> capture_monitor(MonitorHandle monitor) {
    return capture_monitor(to_hmonitor(monitor), real_capture_hooks());
}

bool capture_reads_screen() {
    // The same question capture_handle asks before it falls back.
    Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> interop = capture_item_interop(real_capture_hooks());
    return !interop && is_capture_service_missing(interop.error());
}

Result<RasterImage> capture_window(HWND window, const CaptureHooks& hooks) {
    return capture_handle(window, hooks, capture_window_from_screen);
}

Result<RasterImage> capture_monitor(HMONITOR monitor, const CaptureHooks& hooks) {
    return capture_handle(monitor, hooks, capture_monitor_from_screen);
}

std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> wait_for_frame(wgc::IDirect3D11CaptureFramePool* pool,
                                                                   int milliseconds, const WaitTiming& timing) {
    return poll_for_frame([pool] { return try_next_frame(pool); }, milliseconds, timing);
}

std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> wait_for_frame(wgc::IDirect3D11CaptureFramePool* pool,
                                                                   int milliseconds) {
    return wait_for_frame(pool, milliseconds, real_capture_hooks().timing);
}

Result<RasterImage> capture_item_frame(wgc::IGraphicsCaptureItem* item) {
    return capture_item_frame(item, real_capture_hooks());
}

Result<RasterImage> capture_item_frame(wgc::IGraphicsCaptureItem* item, const CaptureHooks& hooks) {
    const auto start = std::chrono::steady_clock::now();
    Result<D3dDevicePair> pair = thread_d3d_device();
    if (!pair) return fail(pair.error());
    Result<RasterImage> image = capture_on_device(*pair, item, hooks);
    if (!image && device_was_lost(image.error(), pair->device.get(), hooks)) {
        // A removed or reset device never works again; without this every later
        // capture on the thread would fail until the program restarts.
        drop_thread_d3d_device();
        pair = thread_d3d_device();
        if (!pair) return fail(pair.error());
        image = capture_on_device(*pair, item, hooks);
    }
    if (!image) return image;
    eprintln("timing: capture {}x{} in {}", image->width, image->height,
             format_duration(std::chrono::steady_clock::now() - start));
    return image;
}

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
#include "platform/precise_sleep_win.h"

namespace {

const WaitTiming real_timing{
    .now = [] { return std::chrono::steady_clock::now(); },
    .sleep = precise_sleep,
};

// Where activation says the capture service does not exist, the GDI stand-in
// answers instead; every other failure is the capture's error.
template <class Handle, class StandIn>
Result<RasterImage> capture_handle(Handle handle, StandIn stand_in) {
    Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> interop = capture_item_interop();
    if (!interop) {
        if (is_class_not_registered(interop.error())) return stand_in(handle);
        return fail(interop.error());
    }
    Result<ComPtr<wgc::IGraphicsCaptureItem>> item = create_capture_item(interop->get(), handle);
    if (!item) return fail(item.error());
    return capture_item_frame(item->get());
}

}  // namespace

Result<RasterImage> capture_window(WindowHandle window) {
    return capture_handle(to_hwnd(window), capture_window_from_screen);
}

Result<RasterImage> capture_monitor(MonitorHandle monitor) {
    return capture_handle(to_hmonitor(monitor), capture_monitor_from_screen);
}

std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> wait_for_frame(wgc::IDirect3D11CaptureFramePool* pool,
                                                                    int milliseconds) {
    auto try_next_frame = [pool]() -> std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> {
        ComPtr<wgc::IDirect3D11CaptureFrame> frame;
        if (FAILED(pool->TryGetNextFrame(frame.put())) || !frame) return std::nullopt;
        return frame;
    };
    return poll_for_frame(try_next_frame, milliseconds, real_timing);
}

Result<RasterImage> capture_item_frame(wgc::IGraphicsCaptureItem* item) {
    const auto start = std::chrono::steady_clock::now();
    Result<D3dDevicePair> pair = thread_d3d_device();
    if (!pair) return fail(pair.error());
    Result<ComPtr<wgc::IDirect3DDevice>> device = wrap_d3d_device(pair->device.get());
    if (!device) return fail(device.error());
    Result<wgc::SizeInt32> size = capture_item_size(item);
    if (!size) return fail(size.error());
    Result<CaptureSession> session =
        open_capture_session(device->get(), item, {.pool_size = *size, .capture_cursor = false});
    if (!session) return fail(session.error());
    if (Status started = start_capture(*session); !started) return fail(started.error());

    auto frame = wait_for_fresh_frame([&](int ms) { return wait_for_frame(session->pool(), ms); });
    if (!frame) return fail("no capture frame arrived within 3s");
    Result<ComPtr<ID3D11Texture2D>> texture = frame_texture(frame->get());
    if (!texture) return fail(texture.error());
    wgc::SizeInt32 content{};
    if (HRESULT hr = (*frame)->get_ContentSize(&content); FAILED(hr)) return fail(hresult_error(hr));
    Result<RasterImage> image = read_texture_image(*pair, texture->get(), content);
    if (!image) return fail(image.error());

    session->close();
    eprintln("timing: capture {}x{} in {}", image->width, image->height,
             format_duration(std::chrono::steady_clock::now() - start));
    return image;
}

#pragma once
// The capture-service steps shared by still captures and the recorder thread
// (_win.cpp only): the device wrapper, the capture item, the free-threaded frame
// pool with its session, the frames, and the read-back of a frame's texture. The
// steps that reach the platform's services take them from a CaptureHooks record.
#include <d3d11.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/capture/capture_hooks_win.h"
#include "core/capture/d3d_device_win.h"
#include "platform/com_ptr.h"
#include "platform/winrt_capture.h"

// The device wrapped for the runtime: IDXGIDevice, then
// CreateDirect3D11DeviceFromDXGIDevice (hooks.device_from_dxgi), then IDirect3DDevice.
Result<ComPtr<wgc::IDirect3DDevice>> wrap_d3d_device(ID3D11Device* device, const CaptureHooks& hooks);

// The activation factory of GraphicsCaptureItem as IGraphicsCaptureItemInterop.
// On a thread without the runtime (CO_E_NOTINITIALIZED) it takes a reference on
// the process's multithreaded apartment and asks once more. A failure keeps its
// HRESULT: REGDB_E_CLASSNOTREG where the capture service does not exist,
// E_NOINTERFACE where the system has it without window and monitor items.
Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> capture_item_interop(const CaptureHooks& hooks);

// True for the answer of a system without the capture service.
bool is_class_not_registered(const Error& error);

// True where activating the item interop failed because the system lacks the
// capture interfaces: the class is not registered, the class has no interop
// (E_NOINTERFACE, before Windows 10 1903), or the runtime's exports are missing
// (Windows 7). Still captures then read the screen instead.
bool is_capture_service_missing(const Error& error);

// True for DXGI_ERROR_DEVICE_REMOVED and DXGI_ERROR_DEVICE_RESET: the device is
// lost (driver update, GPU reset, adapter change) and only a new one works.
bool is_device_lost(const Error& error);

// A capture item for a window or a monitor; success without an item is an error.
Result<ComPtr<wgc::IGraphicsCaptureItem>> create_capture_item(wgc::IGraphicsCaptureItemInterop* interop, HWND window);
Result<ComPtr<wgc::IGraphicsCaptureItem>> create_capture_item(wgc::IGraphicsCaptureItemInterop* interop,
                                                              HMONITOR monitor);

Result<wgc::SizeInt32> capture_item_size(wgc::IGraphicsCaptureItem* item);

// A frame pool and its session. Closing them (session first, then pool, failures
// ignored) happens when the owner ends, so every path after creation closes both.
class CaptureSession {
public:
    CaptureSession() = default;
    CaptureSession(ComPtr<wgc::IDirect3D11CaptureFramePool> pool, ComPtr<wgc::IGraphicsCaptureSession> session)
        : pool_(std::move(pool)), session_(std::move(session)) {}
    CaptureSession(CaptureSession&&) = default;
    CaptureSession& operator=(CaptureSession&& other) noexcept;
    ~CaptureSession() { close(); }

    wgc::IDirect3D11CaptureFramePool* pool() const { return pool_.get(); }
    wgc::IGraphicsCaptureSession* session() const { return session_.get(); }
    void close();

private:
    ComPtr<wgc::IDirect3D11CaptureFramePool> pool_;
    ComPtr<wgc::IGraphicsCaptureSession> session_;
};

struct CaptureSessionOptions {
    wgc::SizeInt32 pool_size{};
    bool capture_cursor = false;
};

// CreateFreeThreaded (B8G8R8A8, 2 buffers, the given size) and CreateCaptureSession,
// then the cursor setting and no capture border, each of which ignores every failure,
// a session without the interface included. Not started yet. The pool's statics
// come from hooks.activation_factory.
Result<CaptureSession> open_capture_session(wgc::IDirect3DDevice* device, wgc::IGraphicsCaptureItem* item,
                                            const CaptureSessionOptions& options, const CaptureHooks& hooks);
Status start_capture(const CaptureSession& session);

// One TryGetNextFrame: the frame, or nothing when none is ready or the call failed.
std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> try_next_frame(wgc::IDirect3D11CaptureFramePool* pool);

// The frame's SystemRelativeTime in 100 ns units.
Result<std::int64_t> frame_system_relative_time(wgc::IDirect3D11CaptureFrame* frame);

// The frame's texture: Surface, IDirect3DDxgiInterfaceAccess, ID3D11Texture2D.
Result<ComPtr<ID3D11Texture2D>> frame_texture(wgc::IDirect3D11CaptureFrame* frame);

// A CPU-readable copy of a texture, mapped for reading until the owner ends.
class MappedTexture {
public:
    MappedTexture() = default;
    MappedTexture(MappedTexture&& other) noexcept;
    MappedTexture& operator=(MappedTexture&&) = delete;
    ~MappedTexture();

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(mapped_.pData); }
    std::size_t row_pitch() const { return mapped_.RowPitch; }
    std::uint32_t width() const { return desc_.Width; }
    std::uint32_t height() const { return desc_.Height; }

private:
    friend Result<MappedTexture> map_texture_copy(const D3dDevicePair&, ID3D11Texture2D*);
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID3D11Texture2D> staging_;
    D3D11_TEXTURE2D_DESC desc_{};
    D3D11_MAPPED_SUBRESOURCE mapped_{};
};

// A staging texture of the same shape (usage staging, CPU read, no binding),
// CopyResource into it on the immediate context, Map subresource 0 for reading.
Result<MappedTexture> map_texture_copy(const D3dDevicePair& pair, ID3D11Texture2D* texture);

// The picture of a BGRA texture: mapped copy, crop of the content to the texture,
// row copy by pitch, blue-red swap.
Result<RasterImage> read_texture_image(const D3dDevicePair& pair, ID3D11Texture2D* texture,
                                       wgc::SizeInt32 content_size);

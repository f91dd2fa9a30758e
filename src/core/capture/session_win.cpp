/*
 * Wraps the platform's screen-capture service into the steps a still capture or recorder walks in
 * order: wrap a D3D11 device for the runtime, get the item interop, create a window or monitor
 * item, open a frame pool with its session, start it, poll frames, take each frame's texture and
 * read it back into a RasterImage. CaptureSession owns the pool and session and closes both when
 * it ends. MappedTexture keeps a staging copy mapped until it ends. Failures keep their HRESULT,
 * so the is_* predicates here can sort them into a missing service, a lost device or other errors.
 */
#include "core/capture/session_win.h"

#include <dxgi.h>
#include <winerror.h>

#include <utility>

#include "core/base/winapi.h"
#include "core/base/winrt_runtime_win.h"
#include "core/capture/frame.h"

namespace {

// Call it with the HRESULT already taken: the object must be read after the call filled it.
template <class T>
Result<ComPtr<T>> checked(HRESULT hr, ComPtr<T> object) {
    // A failed call is reported with its own code, so callers can test it with is_hresult.
    if (FAILED(hr)) return fail(hresult_error(hr));
    // Success without an object counts as a failure.
    if (!object) return fail(hresult_error(E_POINTER));
    return object;
}

// One body for both handle kinds: if constexpr sends HWND to CreateForWindow and every other
// handle type to CreateForMonitor.
template <class Handle>
Result<ComPtr<wgc::IGraphicsCaptureItem>> create_item(wgc::IGraphicsCaptureItemInterop* interop, Handle handle) {
    ComPtr<wgc::IGraphicsCaptureItem> item;
    HRESULT hr;
    if constexpr (std::is_same_v<Handle, HWND>)
        hr = interop->CreateForWindow(handle, wgc::iid_graphics_capture_item, item.put_void());
    else hr = interop->CreateForMonitor(handle, wgc::iid_graphics_capture_item, item.put_void());
    return checked(hr, std::move(item));
}

bool is_hresult(const Error& error, HRESULT hr) {
    // Only errors marked as HRESULTs match; the cast compares bit patterns, so negative failure
    // codes equal the stored unsigned code.
    return error.code_kind == ErrorCodeKind::HResult && error.code == std::uint32_t(hr);
}

// Objects without IClosable, and null pointers, are skipped; the result of Close is ignored.
void close_object(IInspectable* object) {
    if (object == nullptr) return;
    ComPtr<wgc::IClosable> closable;
    if (SUCCEEDED(object->QueryInterface(wgc::iid_closable, closable.put_void()))) closable->Close();
}

}  // namespace

Result<ComPtr<wgc::IDirect3DDevice>> wrap_d3d_device(ID3D11Device* device, const CaptureHooks& hooks) {
    ComPtr<IDXGIDevice> dxgi;
    HRESULT hr = device->QueryInterface(__uuidof(IDXGIDevice), dxgi.put_void());
    auto got_dxgi = checked(hr, dxgi);
    if (!got_dxgi) return fail(got_dxgi.error());
    Result<IInspectable*> inspectable = hooks.device_from_dxgi(dxgi.get());
    if (!inspectable) return fail(inspectable.error());
    // The hook hands over a reference, which owner adopts so it is released when this function
    // returns.
    ComPtr<IInspectable> owner = ComPtr<IInspectable>::adopt(*inspectable);
    ComPtr<wgc::IDirect3DDevice> wrapped;
    hr = owner.query(wgc::iid_direct3d_device, wrapped);
    return checked(hr, std::move(wrapped));
}

bool is_class_not_registered(const Error& error) { return is_hresult(error, REGDB_E_CLASSNOTREG); }

bool is_capture_service_missing(const Error& error) {
    return is_class_not_registered(error) || is_hresult(error, E_NOINTERFACE) || is_runtime_activation_missing(error);
}

bool is_device_lost(const Error& error) {
    return is_hresult(error, DXGI_ERROR_DEVICE_REMOVED) || is_hresult(error, DXGI_ERROR_DEVICE_RESET);
}

Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> capture_item_interop(const CaptureHooks& hooks) {
    auto ask = [&hooks] {
        return hooks.activation_factory(wgc::graphics_capture_item_class, wgc::iid_graphics_capture_item_interop);
    };
    Result<void*> factory = ask();
    // Only CO_E_NOTINITIALIZED leads to a second try, and only once; if entering the apartment
    // fails, that error is returned instead of the first one.
    if (!factory && is_hresult(factory.error(), CO_E_NOTINITIALIZED)) {
        if (Status entered = hooks.enter_mta(); !entered) return fail(entered.error());
        factory = ask();
    }
    if (!factory) return fail(factory.error());
    // The factory was requested under the interop IID, so it is adopted as that interface without
    // another query.
    return ComPtr<wgc::IGraphicsCaptureItemInterop>::adopt(static_cast<wgc::IGraphicsCaptureItemInterop*>(*factory));
}

Result<ComPtr<wgc::IGraphicsCaptureItem>> create_capture_item(wgc::IGraphicsCaptureItemInterop* interop, HWND window) {
    return create_item(interop, window);
}

Result<ComPtr<wgc::IGraphicsCaptureItem>> create_capture_item(wgc::IGraphicsCaptureItemInterop* interop,
                                                              HMONITOR monitor) {
    return create_item(interop, monitor);
}

Result<wgc::SizeInt32> capture_item_size(wgc::IGraphicsCaptureItem* item) {
    wgc::SizeInt32 size{};
    HRESULT hr = item->get_Size(&size);
    if (FAILED(hr)) return fail(hresult_error(hr));
    return size;
}

// The current pool and session are closed before the new ones replace them; the self-check keeps
// close from ending the objects about to be kept.
CaptureSession& CaptureSession::operator=(CaptureSession&& other) noexcept {
    if (this != &other) {
        close();
        pool_ = std::move(other.pool_);
        session_ = std::move(other.session_);
    }
    return *this;
}

// The session is closed before its pool; resetting afterwards drops this object's references, so a
// second close finds nulls and does nothing.
void CaptureSession::close() {
    close_object(session_.get());
    close_object(pool_.get());
    session_.reset();
    pool_.reset();
}

Result<CaptureSession> open_capture_session(wgc::IDirect3DDevice* device, wgc::IGraphicsCaptureItem* item,
                                            const CaptureSessionOptions& options, const CaptureHooks& hooks) {
    Result<void*> factory = hooks.activation_factory(wgc::frame_pool_class, wgc::iid_frame_pool_statics2);
    if (!factory) return fail(factory.error());
    auto statics = ComPtr<wgc::IDirect3D11CaptureFramePoolStatics2>::adopt(
        static_cast<wgc::IDirect3D11CaptureFramePoolStatics2*>(*factory));

    ComPtr<wgc::IDirect3D11CaptureFramePool> pool;
    // The pool holds 2 buffers of options.pool_size, in the B8G8R8A8 format that
    // read_texture_image expects.
    HRESULT hr =
        statics->CreateFreeThreaded(device, wgc::pixel_format_b8g8r8a8_unorm, 2, options.pool_size, pool.put());
    auto made_pool = checked(hr, pool);
    if (!made_pool) return fail(made_pool.error());
    ComPtr<wgc::IGraphicsCaptureSession> session;
    hr = pool->CreateCaptureSession(item, session.put());
    // Owned from here on: the pool is closed even when the session fails.
    CaptureSession owner(std::move(pool), session);
    // If session creation failed, owner still holds the pool and a null session; returning
    // destroys owner, which closes the pool and skips the null session.
    if (auto made = checked(hr, session); !made) return fail(made.error());

    ComPtr<wgc::IGraphicsCaptureSession2> session2;
    // Both settings are optional: a failed query or a failed put leaves the system's default, and
    // neither HRESULT is returned.
    if (SUCCEEDED(session.query(wgc::iid_graphics_capture_session2, session2)) && session2)
        session2->put_IsCursorCaptureEnabled(options.capture_cursor ? 1 : 0);
    ComPtr<wgc::IGraphicsCaptureSession3> session3;
    if (SUCCEEDED(session.query(wgc::iid_graphics_capture_session3, session3)) && session3)
        session3->put_IsBorderRequired(0);
    return owner;
}

Status start_capture(const CaptureSession& session) {
    // Needs a session from open_capture_session; a default-constructed CaptureSession would give a
    // null pointer here.
    HRESULT hr = session.session()->StartCapture();
    if (FAILED(hr)) return fail(hresult_error(hr));
    return {};
}

std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> try_next_frame(wgc::IDirect3D11CaptureFramePool* pool) {
    ComPtr<wgc::IDirect3D11CaptureFrame> frame;
    // A failed call and an empty pool both give nullopt, so poll_for_frame keeps polling in either
    // case.
    if (FAILED(pool->TryGetNextFrame(frame.put())) || !frame) return std::nullopt;
    return frame;
}

Result<std::int64_t> frame_system_relative_time(wgc::IDirect3D11CaptureFrame* frame) {
    wgc::TimeSpan time{};
    HRESULT hr = frame->get_SystemRelativeTime(&time);
    if (FAILED(hr)) return fail(hresult_error(hr));
    return time.Duration;
}

Result<ComPtr<ID3D11Texture2D>> frame_texture(wgc::IDirect3D11CaptureFrame* frame) {
    ComPtr<wgc::IDirect3DSurface> surface;
    HRESULT hr = frame->get_Surface(surface.put());
    // Each step goes through checked, so a success that yields no interface comes back as
    // E_POINTER.
    if (auto got = checked(hr, surface); !got) return fail(got.error());
    ComPtr<wgc::IDirect3DDxgiInterfaceAccess> access;
    hr = surface.query(wgc::iid_dxgi_interface_access, access);
    if (auto got = checked(hr, access); !got) return fail(got.error());
    ComPtr<ID3D11Texture2D> texture;
    hr = access->GetInterface(__uuidof(ID3D11Texture2D), texture.put_void());
    return checked(hr, std::move(texture));
}

// Zeroing other.mapped_ leaves its pData null, so only the new owner calls Unmap.
MappedTexture::MappedTexture(MappedTexture&& other) noexcept
    : context_(std::move(other.context_)),
      staging_(std::move(other.staging_)),
      desc_(other.desc_),
      mapped_(std::exchange(other.mapped_, D3D11_MAPPED_SUBRESOURCE{})) {}

MappedTexture::~MappedTexture() {
    // context_ is only set once Map has succeeded, so a failed map_texture_copy never reaches
    // Unmap.
    if (context_ && staging_ && mapped_.pData != nullptr) context_->Unmap(staging_.get(), 0);
}

Result<MappedTexture> map_texture_copy(const D3dDevicePair& pair, ID3D11Texture2D* texture) {
    D3D11_TEXTURE2D_DESC source{};
    texture->GetDesc(&source);
    // The staging copy matches the source in size, format, mip levels, array size and sampling, so
    // CopyResource can copy into it; it is readable by the CPU and not bound to the pipeline.
    const D3D11_TEXTURE2D_DESC staging_desc{
        .Width = source.Width,
        .Height = source.Height,
        .MipLevels = source.MipLevels,
        .ArraySize = source.ArraySize,
        .Format = source.Format,
        .SampleDesc = source.SampleDesc,
        .Usage = D3D11_USAGE_STAGING,
        .BindFlags = 0,
        .CPUAccessFlags = D3D11_CPU_ACCESS_READ,
        .MiscFlags = 0,
    };
    MappedTexture result;
    result.desc_ = staging_desc;
    HRESULT hr = pair.device->CreateTexture2D(&staging_desc, nullptr, result.staging_.put());
    if (auto made = checked(hr, result.staging_); !made) return fail(made.error());
    pair.context->CopyResource(result.staging_.get(), texture);
    // Map with no flags waits until the copy queued just before it has finished, so the bytes read
    // are the frame's.
    hr = pair.context->Map(result.staging_.get(), 0, D3D11_MAP_READ, 0, &result.mapped_);
    if (FAILED(hr)) return fail(hresult_error(hr));
    result.context_ = pair.context;
    return result;
}

Result<RasterImage> read_texture_image(const D3dDevicePair& pair, ID3D11Texture2D* texture,
                                       wgc::SizeInt32 content_size) {
    Result<MappedTexture> mapped = map_texture_copy(pair, texture);
    if (!mapped) return fail(mapped.error());
    // The texture can be larger than the content after a window shrank, e.g. content 800 x 600 in
    // a 1024 x 768 texture crops to 800 x 600; content reported as 0 x 0 becomes 1 x 1.
    FrameCrop crop = crop_frame(content_size.Width, content_size.Height, mapped->width(), mapped->height());
    // The image's rows are copied into their own buffer by row_pitch, so the picture stays valid
    // after mapped unmaps at return.
    return image_from_mapped_frame(mapped->data(), mapped->row_pitch(), crop);
}

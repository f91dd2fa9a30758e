/*
 * Implements the fake capture objects and the world they share. Nearly every fake method first
 * passes a step name to world_.answer, which journals the call and may return a scripted failure;
 * a method that hands out an object then checks gives_nothing (S_OK with a null result) before
 * handing out a member of the world through give_reference. Control enters through hooks():
 * activation gives the interop or the pool statics, the item and pool come from those, and
 * TryGetNextFrame takes frames queued by add_frame in order. The device recorded by
 * device_from_dxgi is where surfaces build their real textures, and unbalanced() checks reference
 * counts once the code under test is done.
 */
#include "support/fake_capture_win.h"

#include <dxgi.h>
#include <fmt/format.h>

#include <algorithm>

#include "core/base/winapi.h"

// Compares each id by value against a fixed table; the result is part of journal and step names
// (see answer_query and GetInterface), so adding an id here renames steps that used to read
// "other".
std::string fake_iid_name(REFIID iid) {
    struct Known {
        const IID* iid;
        const char* name;
    };
    static const Known known[] = {
        {&wgc::iid_closable, "IClosable"},
        {&wgc::iid_graphics_capture_item, "IGraphicsCaptureItem"},
        {&wgc::iid_graphics_capture_item_interop, "IGraphicsCaptureItemInterop"},
        {&wgc::iid_graphics_capture_session2, "IGraphicsCaptureSession2"},
        {&wgc::iid_graphics_capture_session3, "IGraphicsCaptureSession3"},
        {&wgc::iid_dxgi_interface_access, "IDirect3DDxgiInterfaceAccess"},
        {&wgc::iid_direct3d_device, "IDirect3DDevice"},
        {&wgc::iid_frame_pool_statics2, "IDirect3D11CaptureFramePoolStatics2"},
        {&__uuidof(IInspectable), "IInspectable"},
        {&__uuidof(IUnknown), "IUnknown"},
        {&__uuidof(ID3D11Texture2D), "ID3D11Texture2D"},
    };
    for (const Known& k : known)
        if (*k.iid == iid) return k.name;
    return "other";
}

// Each byte is cut to 8 bits: with seed 60, x 300, y 2 the pixel is {44, 2, 60, 210}, since 300
// wraps to 44 and 200 + 60 % 50 is 210; the alpha stays within 200..249.
std::array<std::uint8_t, 4> fake_frame_pixel(std::uint8_t seed, UINT x, UINT y) {
    return {std::uint8_t(x), std::uint8_t(y), seed, std::uint8_t(200 + seed % 50)};
}

// Item interop.

HRESULT FakeItemInterop::CreateForWindow(HWND window, REFIID iid, void** item) {
    *item = nullptr;
    {
        // The window is recorded before the scripted answer, so window_items also lists calls that
        // then fail; the lock is there because the world may be used from a recorder thread.
        std::lock_guard lock(world_.mutex());
        world_.window_items.push_back(window);
    }
    // Order matters: a scripted failure wins over a wrong interface id, and both come before
    // gives_nothing.
    if (HRESULT hr = world_.answer("interop.CreateForWindow"); FAILED(hr)) return hr;
    if (iid != wgc::iid_graphics_capture_item) return E_NOINTERFACE;
    if (world_.gives_nothing("interop.CreateForWindow")) return S_OK;
    // Every window and monitor gets the same single item object owned by the world.
    return give_reference(static_cast<wgc::IGraphicsCaptureItem*>(&world_.item), item);
}

HRESULT FakeItemInterop::CreateForMonitor(HMONITOR monitor, REFIID iid, void** item) {
    *item = nullptr;
    {
        std::lock_guard lock(world_.mutex());
        world_.monitor_items.push_back(monitor);
    }
    if (HRESULT hr = world_.answer("interop.CreateForMonitor"); FAILED(hr)) return hr;
    if (iid != wgc::iid_graphics_capture_item) return E_NOINTERFACE;
    if (world_.gives_nothing("interop.CreateForMonitor")) return S_OK;
    return give_reference(static_cast<wgc::IGraphicsCaptureItem*>(&world_.item), item);
}

IUnknown* FakeItemInterop::find_interface(REFIID iid) {
    return iid == wgc::iid_graphics_capture_item_interop ? this : nullptr;
}

// Item.

HRESULT FakeItem::get_DisplayName(HSTRING* name) {
    *name = nullptr;
    // The scripted answer is journalled but ignored; the call always fails with E_NOTIMPL.
    world_.answer("item.get_DisplayName");
    return E_NOTIMPL;
}

HRESULT FakeItem::get_Size(wgc::SizeInt32* size) {
    // On a scripted failure the caller's size is left untouched.
    if (HRESULT hr = world_.answer("item.get_Size"); FAILED(hr)) return hr;
    *size = this->size;
    return S_OK;
}

HRESULT FakeItem::add_Closed(IUnknown*, EventRegistrationToken* token) {
    token->value = 0;
    world_.answer("item.add_Closed");
    return E_NOTIMPL;
}

HRESULT FakeItem::remove_Closed(EventRegistrationToken) {
    world_.answer("item.remove_Closed");
    return E_NOTIMPL;
}

IUnknown* FakeItem::find_interface(REFIID iid) { return iid == wgc::iid_graphics_capture_item ? this : nullptr; }

// Pool statics.

HRESULT FakePoolStatics::CreateFreeThreaded(wgc::IDirect3DDevice* device, wgc::DirectXPixelFormat format, INT32 buffers,
                                            wgc::SizeInt32 size, wgc::IDirect3D11CaptureFramePool** pool) {
    *pool = nullptr;
    // Unlike the item interop, the pool arguments are recorded only after the scripted answer and
    // gives_nothing let the call through, so failed or empty calls leave no entry.
    if (HRESULT hr = world_.answer("statics.CreateFreeThreaded"); FAILED(hr)) return hr;
    if (world_.gives_nothing("statics.CreateFreeThreaded")) return S_OK;
    {
        std::lock_guard lock(world_.mutex());
        world_.pools_made.push_back({device, format, buffers, size});
    }
    return give_reference(static_cast<wgc::IDirect3D11CaptureFramePool*>(&world_.pool), pool);
}

IUnknown* FakePoolStatics::find_interface(REFIID iid) { return iid == wgc::iid_frame_pool_statics2 ? this : nullptr; }

// Pool.

HRESULT FakePool::Recreate(wgc::IDirect3DDevice*, wgc::DirectXPixelFormat, INT32, wgc::SizeInt32) {
    world_.answer("pool.Recreate");
    return E_NOTIMPL;
}

HRESULT FakePool::TryGetNextFrame(wgc::IDirect3D11CaptureFrame** frame) {
    *frame = nullptr;
    // Peeks without taking, so a frame not yet due or a scripted failure leaves it at the front
    // for the next call.
    FakeFrame* next = world_.next_frame(false);
    // Both times are in 100-ns units: a frame stamped 500000 stays hidden until the fake clock has
    // advanced at least 50,000,000 ns.
    if (next != nullptr && world_.frames_follow_clock.load() &&
        next->spec().system_relative_time > world_.relative_time())
        next = nullptr;  // not rendered yet
    // No frame is S_OK with a null frame, only counted and not journalled.
    if (next == nullptr) {
        ++world_.empty_tries;
        return S_OK;
    }
    // A failing call leaves the frame queued for the next one.
    if (HRESULT hr = world_.answer("pool.TryGetNextFrame", "pool.TryGetNextFrame -> " + next->name()); FAILED(hr))
        return hr;
    // Removes the frame from the queue only now that the call succeeds; the world still owns it
    // and give_reference adds the caller's reference.
    world_.next_frame(true);
    return give_reference(static_cast<wgc::IDirect3D11CaptureFrame*>(next), frame);
}

HRESULT FakePool::add_FrameArrived(IUnknown*, EventRegistrationToken* token) {
    token->value = 0;
    world_.answer("pool.add_FrameArrived");
    return E_NOTIMPL;
}

HRESULT FakePool::remove_FrameArrived(EventRegistrationToken) {
    world_.answer("pool.remove_FrameArrived");
    return E_NOTIMPL;
}

HRESULT FakePool::CreateCaptureSession(wgc::IGraphicsCaptureItem* item, wgc::IGraphicsCaptureSession** session) {
    *session = nullptr;
    // Same order as the statics: scripted failure, then gives_nothing, and only then the item is
    // recorded.
    if (HRESULT hr = world_.answer("pool.CreateCaptureSession"); FAILED(hr)) return hr;
    if (world_.gives_nothing("pool.CreateCaptureSession")) return S_OK;
    {
        std::lock_guard lock(world_.mutex());
        world_.sessions_made_for.push_back(item);
    }
    return give_reference(static_cast<wgc::IGraphicsCaptureSession*>(&world_.session), session);
}

HRESULT FakePool::get_DispatcherQueue(IInspectable** queue) {
    *queue = nullptr;
    world_.answer("pool.get_DispatcherQueue");
    return E_NOTIMPL;
}

HRESULT FakePool::Close() {
    // Counted even when the scripted answer makes Close fail.
    ++world_.pool_closes;
    return world_.answer("pool.Close");
}

IUnknown* FakePool::find_interface(REFIID iid) {
    if (iid == wgc::iid_closable) return static_cast<wgc::IClosable*>(this);
    return nullptr;
}

// Session.

HRESULT FakeSession::StartCapture() { return world_.answer("session.StartCapture"); }

HRESULT FakeSession::get_IsCursorCaptureEnabled(boolean* value) {
    *value = cursor_capture.value_or(1);
    return world_.answer("session.get_IsCursorCaptureEnabled");
}

HRESULT FakeSession::put_IsCursorCaptureEnabled(boolean value) {
    HRESULT hr = world_.answer("session.put_IsCursorCaptureEnabled",
                               fmt::format("session.put_IsCursorCaptureEnabled {}", int(value)));
    // Only a successful put is kept, so the field shows what took effect.
    if (SUCCEEDED(hr)) cursor_capture = value;
    return hr;
}

HRESULT FakeSession::get_IsBorderRequired(boolean* value) {
    *value = border_required.value_or(1);
    return world_.answer("session.get_IsBorderRequired");
}

HRESULT FakeSession::put_IsBorderRequired(boolean value) {
    HRESULT hr =
        world_.answer("session.put_IsBorderRequired", fmt::format("session.put_IsBorderRequired {}", int(value)));
    if (SUCCEEDED(hr)) border_required = value;
    return hr;
}

HRESULT FakeSession::Close() {
    ++world_.session_closes;
    return world_.answer("session.Close");
}

IUnknown* FakeSession::find_interface(REFIID iid) {
    if (iid == wgc::iid_closable) return static_cast<wgc::IClosable*>(this);
    // With the flag cleared the interface is not found, so QueryInterface for it fails as
    // described in the header.
    if (iid == wgc::iid_graphics_capture_session2 && offers_cursor_setting)
        return static_cast<wgc::IGraphicsCaptureSession2*>(this);
    if (iid == wgc::iid_graphics_capture_session3 && offers_border_setting)
        return static_cast<wgc::IGraphicsCaptureSession3*>(this);
    return nullptr;
}

// Runtime device.

HRESULT FakeRuntimeDevice::Trim() {
    // The scripted answer is journalled but Trim always succeeds.
    world_.answer("device.Trim");
    return S_OK;
}

HRESULT FakeRuntimeDevice::Close() { return world_.answer("device.Close"); }

IUnknown* FakeRuntimeDevice::find_interface(REFIID iid) {
    if (iid == wgc::iid_direct3d_device) return static_cast<wgc::IDirect3DDevice*>(this);
    if (iid == wgc::iid_closable) return static_cast<wgc::IClosable*>(this);
    return nullptr;
}

// Surface.

HRESULT FakeSurface::get_Description(void*) {
    world_.answer("surface.get_Description", name() + ".get_Description");
    return E_NOTIMPL;
}

HRESULT FakeSurface::GetInterface(REFIID iid, void** object) {
    *object = nullptr;
    // The journal gets the numbered name and the id, as "surface2.GetInterface ID3D11Texture2D",
    // while scripts use the step "surface.GetInterface".
    if (HRESULT hr = world_.answer("surface.GetInterface", name() + ".GetInterface " + fake_iid_name(iid)); FAILED(hr))
        return hr;
    if (iid != __uuidof(ID3D11Texture2D)) return E_NOINTERFACE;
    if (world_.gives_nothing("surface.GetInterface")) return S_OK;
    // The device last passed to device_from_dxgi.
    ComPtr<ID3D11Device> device = world_.texture_device();
    if (!device) return E_FAIL;  // no device was wrapped
    // The texture is kept per device: once a newer device is wrapped, the next call builds a fresh
    // texture on it and the old one is released when texture_ is replaced.
    if (!texture_ || device.get() != texture_device_.get()) {
        // The size is computed in size_t so the UINT product does not wrap; 64 by 48 gives 12288
        // bytes.
        std::vector<std::uint8_t> bgra(std::size_t(spec_.texture_width) * spec_.texture_height * 4);
        for (UINT y = 0; y < spec_.texture_height; ++y)
            for (UINT x = 0; x < spec_.texture_width; ++x) {
                auto pixel = fake_frame_pixel(spec_.seed, x, y);
                // Row-major offset: with width 64, pixel (1, 2) starts at byte (2 * 64 + 1) * 4 =
                // 516.
                std::copy(pixel.begin(), pixel.end(), &bgra[(std::size_t(y) * spec_.texture_width + x) * 4]);
            }
        // B8G8R8A8 matches the byte order fake_frame_pixel returns.
        const D3D11_TEXTURE2D_DESC desc{
            .Width = spec_.texture_width,
            .Height = spec_.texture_height,
            .MipLevels = 1,
            .ArraySize = 1,
            .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
            .SampleDesc = {.Count = 1, .Quality = 0},
            .Usage = D3D11_USAGE_DEFAULT,
            .BindFlags = D3D11_BIND_SHADER_RESOURCE,
            .CPUAccessFlags = 0,
            .MiscFlags = 0,
        };
        // Row pitch is four bytes per pixel; the slice pitch is unused for a 2D texture.
        const D3D11_SUBRESOURCE_DATA data{bgra.data(), spec_.texture_width * 4, 0};
        ComPtr<ID3D11Texture2D> made;
        // On failure the previous texture and device stay as they were.
        if (HRESULT hr = device->CreateTexture2D(&desc, &data, made.put()); FAILED(hr)) return hr;
        texture_ = std::move(made);
        texture_device_ = device;
    }
    // The caller gets its own reference; the surface keeps one, which unbalanced() expects to be
    // the only one left.
    return give_reference(texture_.get(), object);
}

HRESULT FakeSurface::Close() { return world_.answer("surface.Close", name() + ".Close"); }

IUnknown* FakeSurface::find_interface(REFIID iid) {
    if (iid == wgc::iid_dxgi_interface_access) return static_cast<wgc::IDirect3DDxgiInterfaceAccess*>(this);
    if (iid == wgc::iid_closable) return static_cast<wgc::IClosable*>(this);
    return nullptr;
}

// Frame.

FakeFrame::FakeFrame(FakeCaptureWorld& world, int number, const FakeFrameSpec& spec)
    : FakeInspectable(world, fmt::format("frame{}", number)),
      surface(world, fmt::format("surface{}", number), spec),
      spec_(spec) {}

HRESULT FakeFrame::get_Surface(wgc::IDirect3DSurface** surface) {
    *surface = nullptr;
    if (HRESULT hr = world_.answer("frame.get_Surface", name() + ".get_Surface"); FAILED(hr)) return hr;
    if (world_.gives_nothing("frame.get_Surface")) return S_OK;
    // The surface is a member of the frame, so it lives as long as the world's frame.
    return give_reference(static_cast<wgc::IDirect3DSurface*>(&this->surface), surface);
}

HRESULT FakeFrame::get_SystemRelativeTime(wgc::TimeSpan* time) {
    if (HRESULT hr = world_.answer("frame.get_SystemRelativeTime", name() + ".get_SystemRelativeTime"); FAILED(hr))
        return hr;
    // Duration is in 100-ns units, the same base as relative_time().
    time->Duration = spec_.system_relative_time;
    return S_OK;
}

HRESULT FakeFrame::get_ContentSize(wgc::SizeInt32* size) {
    if (HRESULT hr = world_.answer("frame.get_ContentSize", name() + ".get_ContentSize"); FAILED(hr)) return hr;
    *size = spec_.content_size;
    return S_OK;
}

HRESULT FakeFrame::Close() { return world_.answer("frame.Close", name() + ".Close"); }

IUnknown* FakeFrame::find_interface(REFIID iid) {
    if (iid == wgc::iid_closable) return static_cast<wgc::IClosable*>(this);
    return nullptr;
}

// World.

FakeCaptureWorld::FakeCaptureWorld() = default;
FakeCaptureWorld::~FakeCaptureWorld() = default;

// Every hook captures this, so the world must outlive the hooks and anything that still calls
// them.
CaptureHooks FakeCaptureWorld::hooks() {
    return CaptureHooks{
        .activation_factory = [this](std::wstring_view class_name, REFIID iid) -> Result<void*> {
            ++activations;
            const bool item_class = class_name == wgc::graphics_capture_item_class;
            const bool pool_class = class_name == wgc::frame_pool_class;
            const std::string step = item_class   ? "activate GraphicsCaptureItem"
                                     : pool_class ? "activate Direct3D11CaptureFramePool"
                                                  : "activate other";
            {
                std::lock_guard lock(mutex_);
                // With an activation error set, the step is journalled through note and that error
                // returned without consulting the scripted answer.
                if (activation_error_) {
                    note(step);
                    return fail(*activation_error_);
                }
            }
            if (HRESULT hr = answer(step); FAILED(hr)) return fail(hresult_error(hr));
            if (item_class) {
                if (iid != wgc::iid_graphics_capture_item_interop) return fail(hresult_error(E_NOINTERFACE));
                // The raw pointer carries one reference for the caller; a missing Release shows up
                // in unbalanced().
                interop.AddRef();
                return static_cast<void*>(static_cast<wgc::IGraphicsCaptureItemInterop*>(&interop));
            }
            if (pool_class) {
                if (iid != wgc::iid_frame_pool_statics2) return fail(hresult_error(E_NOINTERFACE));
                statics.AddRef();
                return static_cast<void*>(static_cast<wgc::IDirect3D11CaptureFramePoolStatics2*>(&statics));
            }
            // An unknown class is still counted and journalled as "activate other" before it
            // fails.
            return fail(hresult_error(REGDB_E_CLASSNOTREG));
        },
        .enter_mta = [this]() -> Status {
            ++mta_entries;
            if (HRESULT hr = answer("enter_mta"); FAILED(hr)) return fail(hresult_error(hr));
            return {};
        },
        .device_from_dxgi = [this](IUnknown* dxgi_device) -> Result<IInspectable*> {
            if (HRESULT hr = answer("device_from_dxgi"); FAILED(hr)) return fail(hresult_error(hr));
            ComPtr<IDXGIDevice> dxgi;
            // Fails unless the object is a DXGI device; the ID3D11Device is then taken from the
            // same object.
            if (HRESULT hr = dxgi_device->QueryInterface(__uuidof(IDXGIDevice), dxgi.put_void()); FAILED(hr))
                return fail(hresult_error(hr));
            ComPtr<ID3D11Device> device;
            if (HRESULT hr = dxgi_device->QueryInterface(__uuidof(ID3D11Device), device.put_void()); FAILED(hr))
                return fail(hresult_error(hr));
            {
                std::lock_guard lock(mutex_);
                // The last wrapped device is the one surfaces build textures on and the one
                // next_frame checks for removal.
                wrapped_devices.push_back(std::move(device));
            }
            runtime_device.AddRef();
            return static_cast<IInspectable*>(static_cast<wgc::IDirect3DDevice*>(&runtime_device));
        },
        .device_removed_reason = [this](ID3D11Device* device) -> HRESULT {
            std::lock_guard lock(mutex_);
            // The record keeps a reference of its own, so the device stays valid for later checks.
            device->AddRef();
            removal_checks.push_back(ComPtr<ID3D11Device>::adopt(device));
            auto it = removed_.find(device);
            // Devices never passed to remove_device answer S_OK.
            return it == removed_.end() ? S_OK : it->second;
        },
        .timing =
            {
                .now = [this] { return now(); },
                .sleep = [this](std::chrono::nanoseconds duration) { advance(duration); },
            },
    };
}

std::chrono::steady_clock::time_point FakeCaptureWorld::now() const {
    // The clock starts at zero nanoseconds since the steady clock's epoch.
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(clock_ns_.load()));
}

// Truncating division: 1,500,050 ns reads as 15000.
std::int64_t FakeCaptureWorld::relative_time() const { return clock_ns_.load() / 100; }

void FakeCaptureWorld::advance(std::chrono::nanoseconds duration) { clock_ns_ += duration.count(); }

FakeFrame& FakeCaptureWorld::add_frame(const FakeFrameSpec& spec) {
    std::lock_guard lock(mutex_);
    // Numbers start at 1, so the first frame is "frame1" with "surface1"; unique_ptr keeps each
    // frame's address fixed as the vector grows, so queued_ pointers and returned references stay
    // valid.
    frames_.push_back(std::make_unique<FakeFrame>(*this, int(frames_.size()) + 1, spec));
    queued_.push_back(frames_.back().get());
    return *frames_.back();
}

void FakeCaptureWorld::fail_activation_with(Error error) {
    std::lock_guard lock(mutex_);
    activation_error_ = std::move(error);
}

void FakeCaptureWorld::remove_device(ID3D11Device* device, HRESULT reason) {
    std::lock_guard lock(mutex_);
    removed_[device] = reason;
}

std::vector<std::string> FakeCaptureWorld::unbalanced() const {
    std::vector<std::string> out;
    add_unbalanced(out, interop, item, statics, pool, session, runtime_device);
    // The lock is taken only for the frame list, after the fixed fakes are checked.
    std::lock_guard lock(mutex_);
    for (const auto& frame : frames_) {
        add_unbalanced(out, *frame, frame->surface);
        if (ID3D11Texture2D* texture = frame->surface.texture()) {
            // AddRef then Release reads the count without changing it: 1 when only the surface
            // holds the texture, 2 (reported as "surface1 texture: 2") when a caller kept one.
            texture->AddRef();
            // The surface's own reference is the only one left.
            if (ULONG left = texture->Release(); left != 1)
                out.push_back(fmt::format("{} texture: {}", frame->surface.name(), left));
        }
    }
    return out;
}

HRESULT FakeCaptureWorld::answer_query(const std::string& name, REFIID iid) {
    const std::string iid_name = fake_iid_name(iid);
    // Cuts at the first digit: "frame2" and "surface10" become "frame" and "surface", while a name
    // without digits such as "device" stays whole.
    const std::string kind = name.substr(0, name.find_first_of("0123456789"));
    return answer(fmt::format("{}.QI {}", kind, iid_name), fmt::format("{}.QI {}", name, iid_name));
}

FakeFrame* FakeCaptureWorld::next_frame(bool take) {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return nullptr;
    // Only the newest wrapped device is checked; when it is removed the pool looks empty rather
    // than failing.
    if (!wrapped_devices.empty() && removed_.contains(wrapped_devices.back().get())) return nullptr;
    FakeFrame* frame = queued_.front();
    if (take) queued_.pop_front();
    return frame;
}

ComPtr<ID3D11Device> FakeCaptureWorld::texture_device() const {
    std::lock_guard lock(mutex_);
    // With nothing wrapped the result is null and GetInterface answers E_FAIL.
    return wrapped_devices.empty() ? ComPtr<ID3D11Device>() : wrapped_devices.back();
}

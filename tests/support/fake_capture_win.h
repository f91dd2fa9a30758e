#pragma once
// Fake Windows.Graphics.Capture objects for tests of the capture-service steps:
// item interop, item, pool statics, pool, session, frames with their surfaces
// (IDirect3DDxgiInterfaceAccess included) and the runtime device, written through
// our own declarations with override on every slot, so a fake whose method does
// not match a declaration fails to compile. They share the declarations' slot
// order, so they cannot catch a slot out of place.
//
// A FakeCaptureWorld owns one of each (and the frames the test adds), journals the
// calls in order, counts references, answers scripted failures, and gives the
// CaptureHooks that hand them out. Textures are real: a surface makes its
// ID3D11Texture2D on the device last passed to hooks.device_from_dxgi, filled
// with fake_frame_pixel. The world may be used from another thread (a recorder);
// read its records once the code under test has finished.
#include <windows.h>

#include <d3d11.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/capture/capture_hooks_win.h"
#include "platform/com_ptr.h"
#include "platform/winrt_capture.h"
#include "support/fake_com_win.h"

class FakeCaptureWorld;

// The name of a known interface id ("IClosable", "IGraphicsCaptureSession2", ...),
// or "other".
std::string fake_iid_name(REFIID iid);

// The bases of a capture world's fakes: a COM object, and a runtime object (whose
// IInspectable slots no capture step calls).
template <class... Interfaces>
using CaptureFake = FakeCom<FakeCaptureWorld, Interfaces...>;
template <class... Interfaces>
using CaptureInspectable = FakeInspectable<FakeCaptureWorld, Interfaces...>;

class FakeItemInterop final : public CaptureFake<wgc::IGraphicsCaptureItemInterop> {
public:
    using FakeCom::FakeCom;
    HRESULT STDMETHODCALLTYPE CreateForWindow(HWND window, REFIID iid, void** item) override;
    HRESULT STDMETHODCALLTYPE CreateForMonitor(HMONITOR monitor, REFIID iid, void** item) override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeItem final : public CaptureInspectable<wgc::IGraphicsCaptureItem> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) override;
    HRESULT STDMETHODCALLTYPE get_Size(wgc::SizeInt32* size) override;
    HRESULT STDMETHODCALLTYPE add_Closed(IUnknown* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_Closed(EventRegistrationToken token) override;

    // What get_Size answers.
    wgc::SizeInt32 size{64, 48};

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakePoolStatics final : public CaptureInspectable<wgc::IDirect3D11CaptureFramePoolStatics2> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE CreateFreeThreaded(wgc::IDirect3DDevice* device, wgc::DirectXPixelFormat format,
                                                 INT32 buffers, wgc::SizeInt32 size,
                                                 wgc::IDirect3D11CaptureFramePool** pool) override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakePool final : public CaptureInspectable<wgc::IDirect3D11CaptureFramePool, wgc::IClosable> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE Recreate(wgc::IDirect3DDevice* device, wgc::DirectXPixelFormat format, INT32 buffers,
                                       wgc::SizeInt32 size) override;
    HRESULT STDMETHODCALLTYPE TryGetNextFrame(wgc::IDirect3D11CaptureFrame** frame) override;
    HRESULT STDMETHODCALLTYPE add_FrameArrived(IUnknown* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_FrameArrived(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE CreateCaptureSession(wgc::IGraphicsCaptureItem* item,
                                                   wgc::IGraphicsCaptureSession** session) override;
    HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** queue) override;
    HRESULT STDMETHODCALLTYPE Close() override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeSession final : public CaptureInspectable<wgc::IGraphicsCaptureSession, wgc::IGraphicsCaptureSession2,
                                                    wgc::IGraphicsCaptureSession3, wgc::IClosable> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE StartCapture() override;
    HRESULT STDMETHODCALLTYPE get_IsCursorCaptureEnabled(boolean* value) override;
    HRESULT STDMETHODCALLTYPE put_IsCursorCaptureEnabled(boolean value) override;
    HRESULT STDMETHODCALLTYPE get_IsBorderRequired(boolean* value) override;
    HRESULT STDMETHODCALLTYPE put_IsBorderRequired(boolean value) override;
    HRESULT STDMETHODCALLTYPE Close() override;

    // False: QueryInterface answers E_NOINTERFACE, as on older Windows.
    bool offers_cursor_setting = true;
    bool offers_border_setting = true;
    // The values last put, when any.
    std::optional<boolean> cursor_capture;
    std::optional<boolean> border_required;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

// The runtime device that hooks.device_from_dxgi hands out.
class FakeRuntimeDevice final : public CaptureInspectable<wgc::IDirect3DDevice, wgc::IClosable> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE Trim() override;
    HRESULT STDMETHODCALLTYPE Close() override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

struct FakeFrameSpec {
    // The frame's ContentSize.
    wgc::SizeInt32 content_size{64, 48};
    // The surface's texture.
    UINT texture_width = 64;
    UINT texture_height = 48;
    // Tells the frames' pixels apart (see fake_frame_pixel).
    std::uint8_t seed = 0;
    // SystemRelativeTime, 100 ns units.
    std::int64_t system_relative_time = 0;
};

// Texture pixel (x, y) of a frame, blue-green-red-alpha: blue x, green y, red the
// seed, alpha 200 + seed % 50 (each byte modulo 256).
std::array<std::uint8_t, 4> fake_frame_pixel(std::uint8_t seed, UINT x, UINT y);

class FakeSurface final
    : public CaptureInspectable<wgc::IDirect3DSurface, wgc::IDirect3DDxgiInterfaceAccess, wgc::IClosable> {
public:
    FakeSurface(FakeCaptureWorld& world, std::string name, const FakeFrameSpec& spec)
        : FakeInspectable(world, std::move(name)), spec_(spec) {}
    HRESULT STDMETHODCALLTYPE get_Description(void* description) override;
    HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE Close() override;

    // The texture made by GetInterface, if any; the surface holds one reference.
    ID3D11Texture2D* texture() const { return texture_.get(); }

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    FakeFrameSpec spec_;
    ComPtr<ID3D11Device> texture_device_;
    ComPtr<ID3D11Texture2D> texture_;
};

class FakeFrame final : public CaptureInspectable<wgc::IDirect3D11CaptureFrame, wgc::IClosable> {
public:
    FakeFrame(FakeCaptureWorld& world, int number, const FakeFrameSpec& spec);
    HRESULT STDMETHODCALLTYPE get_Surface(wgc::IDirect3DSurface** surface) override;
    HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(wgc::TimeSpan* time) override;
    HRESULT STDMETHODCALLTYPE get_ContentSize(wgc::SizeInt32* size) override;
    HRESULT STDMETHODCALLTYPE Close() override;

    const FakeFrameSpec& spec() const { return spec_; }
    FakeSurface surface;

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    FakeFrameSpec spec_;
};

class FakeCaptureWorld : public FakeJournal {
public:
    FakeCaptureWorld();
    ~FakeCaptureWorld();
    FakeCaptureWorld(const FakeCaptureWorld&) = delete;
    FakeCaptureWorld& operator=(const FakeCaptureWorld&) = delete;

    // Hooks that hand out this world's fakes: activation of GraphicsCaptureItem as
    // IGraphicsCaptureItemInterop and of Direct3D11CaptureFramePool as its Statics2
    // (another id answers E_NOINTERFACE, another class REGDB_E_CLASSNOTREG), an MTA
    // entry that only counts, a device wrapper that keeps the ID3D11Device behind
    // the DXGI device and gives the fake runtime device, and a fake clock whose
    // sleep advances it without waiting.
    CaptureHooks hooks();

    // Queues a frame for TryGetNextFrame (first in, first out); the world owns it.
    FakeFrame& add_frame(const FakeFrameSpec& spec);

    // Steps (for fail_step and give_nothing) are named as journalled without
    // numbers: "activate GraphicsCaptureItem", "activate Direct3D11CaptureFramePool",
    // "enter_mta", "device_from_dxgi", "interop.CreateForWindow", "item.get_Size",
    // "statics.CreateFreeThreaded", "pool.CreateCaptureSession",
    // "pool.TryGetNextFrame", "session.StartCapture", "frame.get_Surface",
    // "surface.QI IDirect3DDxgiInterfaceAccess", "surface.GetInterface",
    // "frame.get_ContentSize", "session.Close", ... In the journal (calls()) frames
    // and surfaces carry their number ("frame2.get_Surface"); empty TryGetNextFrame
    // calls are only counted.

    // Every activation answers this error (for example a missing runtime export).
    void fail_activation_with(Error error);
    // The device is removed: hooks.device_removed_reason answers reason for it, and
    // while it is the device behind the pool, the pool delivers no frame and no
    // error, as a removed device may do.
    void remove_device(ID3D11Device* device, HRESULT reason = DXGI_ERROR_DEVICE_REMOVED);

    // "name: n" for every fake (and texture) whose count is not back at its start.
    std::vector<std::string> unbalanced() const;

    FakeItemInterop interop{*this, "interop"};
    FakeItem item{*this, "item"};
    FakePoolStatics statics{*this, "statics"};
    FakePool pool{*this, "pool"};
    FakeSession session{*this, "session"};
    FakeRuntimeDevice runtime_device{*this, "device"};

    // Arguments the fakes were called with.
    struct PoolArguments {
        wgc::IDirect3DDevice* device = nullptr;
        wgc::DirectXPixelFormat format{};
        INT32 buffers = 0;
        wgc::SizeInt32 size{};
    };
    std::vector<PoolArguments> pools_made;
    std::vector<wgc::IGraphicsCaptureItem*> sessions_made_for;
    std::vector<HWND> window_items;
    std::vector<HMONITOR> monitor_items;
    // The ID3D11Device behind each DXGI device passed to the device wrapper.
    std::vector<ComPtr<ID3D11Device>> wrapped_devices;
    // The devices hooks.device_removed_reason was asked about, in order.
    std::vector<ComPtr<ID3D11Device>> removal_checks;
    std::atomic<int> activations{0};
    std::atomic<int> mta_entries{0};
    std::atomic<int> empty_tries{0};
    std::atomic<int> pool_closes{0};
    std::atomic<int> session_closes{0};
    std::chrono::steady_clock::time_point now() const;
    // The fake clock in 100-ns units, the time base of SystemRelativeTime, and a
    // step forward of it (what the hooks' sleep does).
    std::int64_t relative_time() const;
    void advance(std::chrono::nanoseconds duration);
    // When set, the pool gives a queued frame only once the clock has reached its
    // SystemRelativeTime: the compositor renders a frame when the content changes
    // and stamps it then, so while the content is still the pool has nothing.
    std::atomic<bool> frames_follow_clock{false};

    // Used by the fakes. QueryInterface journals "name.QI Interface"; frames and
    // surfaces share the step ("frame.QI IClosable" scripts every frame's).
    HRESULT answer_query(const std::string& name, REFIID iid);
    // The first queued frame, removed from the queue when take is true.
    FakeFrame* next_frame(bool take);
    ComPtr<ID3D11Device> texture_device() const;
    std::mutex& mutex() const { return mutex_; }

private:
    mutable std::mutex mutex_;
    std::optional<Error> activation_error_;
    std::map<ID3D11Device*, HRESULT> removed_;
    std::vector<std::unique_ptr<FakeFrame>> frames_;
    std::deque<FakeFrame*> queued_;
    std::atomic<std::int64_t> clock_ns_{0};
};

// The still-capture path through the capture-service steps, on fake capture
// objects and the thread's real Direct3D 11 device: call order and arguments,
// each failure, the activation branches, the stand-in and the lost device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/winapi.h"
#include "core/base/winrt_runtime_win.h"
#include "core/capture/capture_win.h"
#include "core/capture/d3d_device_win.h"
#include "support/fake_capture_win.h"

namespace {

// Opaque handle values, passed to the capture calls and later compared with the items the fake
// world recorded.
const HWND some_window = reinterpret_cast<HWND>(std::uintptr_t(0x10ab0));
const HMONITOR some_monitor = reinterpret_cast<HMONITOR>(std::uintptr_t(0x20cd0));

// Two frames of different pixels; the second has a content smaller than its texture.
void add_two_frames(FakeCaptureWorld& world) {
    // The first frame's 64 x 48 is the pool size the tests expect; the second frame, 40 x 30 with
    // seed 2, is the one whose pixels the capture must return.
    world.add_frame({.content_size = {64, 48}, .seed = 1});
    world.add_frame({.content_size = {40, 30}, .seed = 2});
}

// References held on a real COM object, besides the caller's.
ULONG references(IUnknown* object) {
    // AddRef then Release leaves the count unchanged, and Release's return value is the count held
    // before the AddRef, that is, the references besides this probe.
    object->AddRef();
    return object->Release();
}

int count(const std::vector<std::string>& calls, std::string_view entry) {
    return int(std::count(calls.begin(), calls.end(), entry));
}

// Fake frames are BGRA and the image is RGBA, so bytes 0 and 2 swap places while green and alpha
// stay.
void expect_frame_pixels(const RasterImage& image, std::uint8_t seed) {
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            auto bgra = fake_frame_pixel(seed, x, y);
            const std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            ASSERT_EQ(p[0], bgra[2]) << x << "," << y;
            ASSERT_EQ(p[1], bgra[1]) << x << "," << y;
            ASSERT_EQ(p[2], bgra[0]) << x << "," << y;
            ASSERT_EQ(p[3], bgra[3]) << x << "," << y;
        }
}

}  // namespace

TEST(StillCaptureFakes, WindowAndMonitorCallTheServiceInOrderAndKeepTheFresherFrame) {
    // Both branches run on the same thread device, so the reference counts taken below are
    // compared against the same objects.
    for (bool monitor : {false, true}) {
        SCOPED_TRACE(monitor ? "monitor" : "window");
        Result<D3dDevicePair> pair = thread_d3d_device();
        ASSERT_TRUE(pair.has_value());
        // Counts taken before the fake world exists, compared after it is destroyed, so a
        // reference the capture path keeps on the real device or context shows up as a difference.
        const ULONG device_references = references(pair->device.get());
        const ULONG context_references = references(pair->context.get());
        Result<RasterImage> image;
        {
            FakeCaptureWorld world;
            add_two_frames(world);
            image = monitor ? capture_monitor(some_monitor, world.hooks()) : capture_window(some_window, world.hooks());
            ASSERT_TRUE(image.has_value()) << one_line(image.error());

            // The item comes first, then the wrapped device, the size and the pool. Both frames
            // are taken but only frame2's surface is read, being the fresher, and the session
            // closes before the pool.
            const std::vector<std::string> expected{
                "activate GraphicsCaptureItem",
                monitor ? "interop.CreateForMonitor" : "interop.CreateForWindow",
                "device_from_dxgi",
                "device.QI IDirect3DDevice",
                "item.get_Size",
                "activate Direct3D11CaptureFramePool",
                "statics.CreateFreeThreaded",
                "pool.CreateCaptureSession",
                "session.QI IGraphicsCaptureSession2",
                "session.put_IsCursorCaptureEnabled 0",
                "session.QI IGraphicsCaptureSession3",
                "session.put_IsBorderRequired 0",
                "session.StartCapture",
                "pool.TryGetNextFrame -> frame1",
                "pool.TryGetNextFrame -> frame2",
                "frame2.get_Surface",
                "surface2.QI IDirect3DDxgiInterfaceAccess",
                "surface2.GetInterface ID3D11Texture2D",
                "frame2.get_ContentSize",
                "session.QI IClosable",
                "session.Close",
                "pool.QI IClosable",
                "pool.Close",
            };
            EXPECT_EQ(world.calls(), expected);

            if (monitor) {
                EXPECT_EQ(world.monitor_items, std::vector<HMONITOR>{some_monitor});
            } else {
                EXPECT_EQ(world.window_items, std::vector<HWND>{some_window});
            }
            // The thread's own device, wrapped, makes a two-buffer BGRA pool of the item's size.
            ASSERT_EQ(world.wrapped_devices.size(), 1u);
            EXPECT_EQ(world.wrapped_devices[0].get(), pair->device.get());
            ASSERT_EQ(world.pools_made.size(), 1u);
            // The pool gets the world's runtime device object, the wrapped form, not the raw
            // Direct3D 11 device.
            EXPECT_EQ(world.pools_made[0].device, static_cast<wgc::IDirect3DDevice*>(&world.runtime_device));
            // 87 is the numeric value of DXGI_FORMAT_B8G8R8A8_UNORM.
            EXPECT_EQ(world.pools_made[0].format, 87);
            EXPECT_EQ(world.pools_made[0].buffers, 2);
            EXPECT_EQ(world.pools_made[0].size.Width, 64);
            EXPECT_EQ(world.pools_made[0].size.Height, 48);
            EXPECT_EQ(world.sessions_made_for, std::vector<wgc::IGraphicsCaptureItem*>{&world.item});
            // Both properties set to 0: the cursor is left out and no border is asked for.
            EXPECT_EQ(world.session.cursor_capture, std::optional<boolean>(0));
            EXPECT_EQ(world.session.border_required, std::optional<boolean>(0));

            // The second frame's pixels, cropped to its content.
            EXPECT_EQ(image->width, 40u);
            EXPECT_EQ(image->height, 30u);
            expect_frame_pixels(*image, 2);

            EXPECT_EQ(world.session_closes, 1);
            EXPECT_EQ(world.pool_closes, 1);
            // Checked in every path, success or failure, so nothing is left that the fake world
            // counts as unbalanced.
            EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
        }
        // The world has dropped its references: the real device's are back too.
        EXPECT_EQ(references(pair->device.get()), device_references);
        EXPECT_EQ(references(pair->context.get()), context_references);
    }
}

// A case either fails its step with an HRESULT, or with S_OK lets the step succeed while handing
// back no object. pool_made and session_made say which Close calls must follow.
TEST(StillCaptureFakes, EachFailingStepEndsTheCaptureWithItsOwnError) {
    struct Case {
        const char* step;
        HRESULT hr;  // S_OK: the step succeeds without giving its object
        bool pool_made;
        bool session_made;
    };
    const Case cases[] = {
        {"interop.CreateForWindow", E_ACCESSDENIED, false, false},
        {"interop.CreateForWindow", S_OK, false, false},
        {"device_from_dxgi", E_NOTIMPL, false, false},
        {"item.get_Size", RPC_E_DISCONNECTED, false, false},
        {"statics.CreateFreeThreaded", E_OUTOFMEMORY, false, false},
        {"statics.CreateFreeThreaded", S_OK, false, false},
        {"pool.CreateCaptureSession", E_INVALIDARG, true, false},
        {"pool.CreateCaptureSession", S_OK, true, false},
        {"session.StartCapture", E_UNEXPECTED, true, true},
        {"no frame", S_OK, true, true},
        {"frame.get_Surface", E_FAIL, true, true},
        {"frame.get_Surface", S_OK, true, true},
        {"surface.QI IDirect3DDxgiInterfaceAccess", E_NOINTERFACE, true, true},
        {"surface.GetInterface", E_INVALIDARG, true, true},
        {"surface.GetInterface", S_OK, true, true},
        {"frame.get_ContentSize", HRESULT(0x8000000B), true, true},  // E_BOUNDS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {:#010x}", c.step, std::uint32_t(c.hr)));
        FakeCaptureWorld world;
        // "no frame" is no step name: it queues no frames, so the wait for the first frame runs
        // out.
        const bool no_frame = std::string_view(c.step) == "no frame";
        if (!no_frame) add_two_frames(world);
        if (c.hr != S_OK) {
            world.fail_step(c.step, c.hr);
        } else if (!no_frame) {
            world.give_nothing(c.step);
        }

        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_FALSE(image.has_value());
        if (no_frame) {
            EXPECT_EQ(one_line(image.error()), "no capture frame arrived within 3s");
            EXPECT_EQ(image.error().code_kind, ErrorCodeKind::None);
            // The first wait's 750 tries, then no fresher-frame wait.
            EXPECT_EQ(world.empty_tries, 750);
        } else {
            // The platform's error itself, no context text added.
            const HRESULT expected = c.hr != S_OK ? c.hr : E_POINTER;
            EXPECT_EQ(image.error().code_kind, ErrorCodeKind::HResult);
            EXPECT_EQ(image.error().code, std::uint32_t(expected));
            EXPECT_EQ(one_line(image.error()), one_line(hresult_error(expected)));
        }
        EXPECT_EQ(world.pool_closes, c.pool_made ? 1 : 0);
        EXPECT_EQ(world.session_closes, c.session_made ? 1 : 0);
        // Closed last, nothing called after them.
        const std::vector<std::string> calls = world.calls();
        // Where no pool was made there is nothing to close, and the last call is whatever step
        // failed.
        if (c.pool_made) {
            EXPECT_EQ(calls.back(), "pool.Close");
        }
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
}

// The count 1 fails only the first activation: the code enters the MTA once, asks again and
// carries on to a full capture.
TEST(StillCaptureFakes, ThreadWithoutTheRuntimeEntersTheApartmentOnceAndAsksAgain) {
    {
        FakeCaptureWorld world;
        add_two_frames(world);
        world.fail_step("activate GraphicsCaptureItem", CO_E_NOTINITIALIZED, 1);
        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_TRUE(image.has_value()) << one_line(image.error());
        const std::vector<std::string> calls = world.calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(
            std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"activate GraphicsCaptureItem", "enter_mta", "activate GraphicsCaptureItem"}));
        EXPECT_EQ(world.mta_entries, 1);
        EXPECT_EQ(count(calls, "activate GraphicsCaptureItem"), 2);
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
    {
        // Still not initialised after entering: that answer is the error, asked twice only.
        FakeCaptureWorld world;
        // With no count every activation fails, and the second answer is returned without entering
        // the MTA again.
        world.fail_step("activate GraphicsCaptureItem", CO_E_NOTINITIALIZED);
        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error().code, std::uint32_t(CO_E_NOTINITIALIZED));
        EXPECT_EQ(world.mta_entries, 1);
        EXPECT_EQ(world.calls(), (std::vector<std::string>{"activate GraphicsCaptureItem", "enter_mta",
                                                           "activate GraphicsCaptureItem"}));
    }
}

TEST(StillCaptureFakes, MissingCaptureInterfacesTakeTheScreenStandInAndNothingElse) {
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(primary, &info));
    struct Case {
        const char* what;
        Error error;
    };
    const Case cases[] = {
        {"class not registered", hresult_error(REGDB_E_CLASSNOTREG)},
        {"no item interop", hresult_error(E_NOINTERFACE)},
        {"no runtime exports", make_error(std::string(runtime_activation_missing), win32_error(ERROR_PROC_NOT_FOUND))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCaptureWorld world;
        add_two_frames(world);
        // fail_activation_with takes a whole Error, so non-HRESULT errors such as the wrapped
        // Win32 one can be tested.
        world.fail_activation_with(c.error);
        Result<RasterImage> image = capture_monitor(primary, world.hooks());
        ASSERT_TRUE(image.has_value()) << one_line(image.error());
        // The screen's picture of the whole monitor, alpha 255.
        EXPECT_EQ(image->width, std::uint32_t(info.rcMonitor.right - info.rcMonitor.left));
        EXPECT_EQ(image->height, std::uint32_t(info.rcMonitor.bottom - info.rcMonitor.top));
        // Only the first pixel's alpha is checked, not the screen's content.
        EXPECT_EQ(image->row(0)[3], 255);
        EXPECT_EQ(world.calls(), std::vector<std::string>{"activate GraphicsCaptureItem"});
        EXPECT_EQ(world.mta_entries, 0);
        EXPECT_TRUE(world.wrapped_devices.empty());
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
    // Any other activation failure is the capture's error.
    FakeCaptureWorld world;
    world.fail_step("activate GraphicsCaptureItem", E_ACCESSDENIED);
    Result<RasterImage> image = capture_monitor(primary, world.hooks());
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().code, std::uint32_t(E_ACCESSDENIED));
    EXPECT_EQ(world.calls(), std::vector<std::string>{"activate GraphicsCaptureItem"});
}

// Cursor and border settings are optional: a session lacking both interfaces, or offering them
// with one setter failing with E_NOTIMPL, must still start once and return frame 2.
TEST(StillCaptureFakes, SessionWithoutCursorAndBorderSettingsStillCaptures) {
    struct Case {
        bool offers_cursor;
        bool offers_border;
        const char* failing_put;
    };
    const Case cases[] = {
        {false, false, nullptr},
        {true, true, "session.put_IsCursorCaptureEnabled"},
        {true, true, "session.put_IsBorderRequired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing_put ? c.failing_put : "no interfaces");
        FakeCaptureWorld world;
        add_two_frames(world);
        world.session.offers_cursor_setting = c.offers_cursor;
        world.session.offers_border_setting = c.offers_border;
        if (c.failing_put) world.fail_step(c.failing_put, E_NOTIMPL);
        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_TRUE(image.has_value()) << one_line(image.error());
        expect_frame_pixels(*image, 2);
        EXPECT_EQ(count(world.calls(), "session.StartCapture"), 1);
        // Without the interfaces nothing may be set; in the failing-put cases the other put may
        // still have been applied.
        if (!c.offers_cursor) {
            EXPECT_FALSE(world.session.cursor_capture.has_value());
            EXPECT_FALSE(world.session.border_required.has_value());
        }
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
}

TEST(StillCaptureFakes, LostDeviceIsReplacedAndTheCaptureTriedOnceMore) {
    {
        FakeCaptureWorld world;
        add_two_frames(world);
        // The count 1 makes only the first pool creation fail with DXGI_ERROR_DEVICE_REMOVED, so
        // the retry on a new device succeeds.
        world.fail_step("statics.CreateFreeThreaded", DXGI_ERROR_DEVICE_REMOVED, 1);
        Result<D3dDevicePair> before = thread_d3d_device();
        ASSERT_TRUE(before.has_value());
        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_TRUE(image.has_value()) << one_line(image.error());
        expect_frame_pixels(*image, 2);
        ASSERT_EQ(world.wrapped_devices.size(), 2u);
        // The first attempt used the thread's device, the retry a newly created one.
        EXPECT_EQ(world.wrapped_devices[0].get(), before->device.get());
        EXPECT_NE(world.wrapped_devices[1].get(), before->device.get());
        // The new device is the thread's from now on.
        Result<D3dDevicePair> after = thread_d3d_device();
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->device.get(), world.wrapped_devices[1].get());
        // The item is made once; the retry starts at the device.
        EXPECT_EQ(count(world.calls(), "interop.CreateForWindow"), 1);
        // One pool close: the first attempt failed while making its pool, so only the retry's pool
        // exists.
        EXPECT_EQ(world.pool_closes, 1);
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
    {
        // Lost again on the new device: that error, after exactly two attempts.
        FakeCaptureWorld world;
        add_two_frames(world);
        // Four frames queued so the retry, like the first attempt, has two frames to take.
        add_two_frames(world);
        // Without a count every GetInterface fails with a device-loss code, so both attempts build
        // a pool and a session and each closes both.
        world.fail_step("surface.GetInterface", DXGI_ERROR_DEVICE_RESET);
        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error().code, std::uint32_t(DXGI_ERROR_DEVICE_RESET));
        EXPECT_EQ(world.wrapped_devices.size(), 2u);
        EXPECT_EQ(world.pool_closes, 2);
        EXPECT_EQ(world.session_closes, 2);
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
    {
        // Other failures are not retried.
        FakeCaptureWorld world;
        add_two_frames(world);
        // E_OUTOFMEMORY is no device-loss code, so the thread's device is kept and no second
        // device is wrapped.
        world.fail_step("statics.CreateFreeThreaded", E_OUTOFMEMORY, 1);
        Result<RasterImage> image = capture_window(some_window, world.hooks());
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(world.wrapped_devices.size(), 1u);
    }
}

// When no frame arrives, the code asks once whether the first device was removed; only a removed
// device is replaced and the capture tried again.
TEST(StillCaptureFakes, DeviceThatDeliversNoFrameIsAskedWhetherItWasRemoved) {
    struct Case {
        const char* what;
        bool removed;        // the thread's device is removed before the capture
        bool frames_queued;  // the capture service has frames to give
        bool captured;
        std::size_t devices;
        int empty_tries;
    };
    // Removed and frames queued: the first wait gets nothing (750 tries), the new device gets
    // frames. Working with no frames: one wait, no retry. Removed with no frames: two full waits,
    // 1500 tries.
    const Case cases[] = {
        {"no frame and removed: a second device, one retry", true, true, true, 2, 750},
        {"no frame and working", false, false, false, 1, 750},
        {"no frame on the new device either: no third try", true, false, false, 2, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<D3dDevicePair> before = thread_d3d_device();
        ASSERT_TRUE(before.has_value());
        FakeCaptureWorld world;
        if (c.frames_queued) add_two_frames(world);
        // Marks the thread's current device as removed in the fake world before the capture
        // starts.
        if (c.removed) world.remove_device(before->device.get());

        Result<RasterImage> image = capture_window(some_window, world.hooks());
        if (c.captured) {
            ASSERT_TRUE(image.has_value()) << one_line(image.error());
            expect_frame_pixels(*image, 2);
        } else {
            ASSERT_FALSE(image.has_value());
            EXPECT_EQ(one_line(image.error()), "no capture frame arrived within 3s");
        }
        ASSERT_EQ(world.wrapped_devices.size(), c.devices);
        EXPECT_EQ(world.wrapped_devices[0].get(), before->device.get());
        // Only the failure on the first device asks; the retry's own failure is final.
        ASSERT_EQ(world.removal_checks.size(), 1u);
        EXPECT_EQ(world.removal_checks[0].get(), before->device.get());
        // Each empty wait is the whole 3 s on the fake clock.
        EXPECT_EQ(world.empty_tries, c.empty_tries);
        Result<D3dDevicePair> after = thread_d3d_device();
        ASSERT_TRUE(after.has_value());
        // After the capture the thread's device is the last wrapped one: the replacement when
        // removed, the same device otherwise.
        EXPECT_EQ(after->device.get(), world.wrapped_devices.back().get());
        // The item is made once even when the capture is tried twice.
        EXPECT_EQ(count(world.calls(), "interop.CreateForWindow"), 1);
        // One session, and one close, per attempt.
        EXPECT_EQ(world.session_closes, int(c.devices));
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
    // The system's answer for a working device.
    Result<D3dDevicePair> pair = thread_d3d_device();
    ASSERT_TRUE(pair.has_value());
    // The real hooks report S_OK as the removal reason of a working device.
    EXPECT_EQ(real_capture_hooks().device_removed_reason(pair->device.get()), S_OK);
}

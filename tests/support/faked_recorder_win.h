#pragma once
// The recorder thread between the faked capture service and a faked sink writer,
// with the real session, frame and writer code in between.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "recording/record/recorder_win.h"
#include "support/fake_capture_win.h"
#include "support/fake_sink_writer_win.h"

// The writer that faked_recorder_create_sink_writer hands out: the live
// FakedRecorder's (one at a time).
inline fake_mf::FakeSinkWriter* faked_recorder_sink_writer = nullptr;

inline HRESULT WINAPI faked_recorder_create_sink_writer(LPCWSTR, IMFByteStream*, IMFAttributes*, IMFSinkWriter** out) {
    faked_recorder_sink_writer->AddRef();
    *out = faked_recorder_sink_writer;
    return S_OK;
}

// The recorder between the faked capture service and a faked sink writer, with the
// real session, frame and writer code in between. The recorder's clock is the
// world's: each 4 ms pause between polls moves it on, the pool gives each frame
// once the clock has reached its time, and nothing while the content is still.
struct FakedRecorder {
    FakeCaptureWorld world;
    CaptureHooks capture = world.hooks();
    fake_mf::FakeSinkWriter writer;
    std::optional<MediaFoundationApi> api;
    RecorderHooks hooks = real_recorder_hooks();
    std::shared_ptr<RecordingState> state;
    std::int64_t stop_at = 0;
    // The device's frame copies, journalled into the world around its own calls;
    // GetData is journalled only when it answers S_OK, and read-backs are counted.
    FrameCopyCalls device_calls = real_frame_copy_calls();
    std::atomic<int> read_backs{0};
    std::atomic<int> data_polls{0};
    // Each pause also waits a real millisecond, for a recorder that other threads
    // watch as it goes.
    bool real_pause = false;

    FakedRecorder() {
        capture.timing = real_capture_hooks().timing;
        faked_recorder_sink_writer = &writer;
        if (auto platform = media_foundation()) {
            api = **platform;
            api->create_sink_writer_from_url = faked_recorder_create_sink_writer;
        }
        world.frames_follow_clock = true;
        hooks.capture = &capture;
        hooks.media_foundation = [this]() -> Result<const MediaFoundationApi*> { return &*api; };
        hooks.capture_clock = [this] { return world.relative_time(); };
        hooks.sleep = [this](std::chrono::milliseconds ms) {
            world.advance(ms);
            if (real_pause) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (state && world.relative_time() >= stop_at) state->stop = true;
        };
        hooks.frame_copies = FrameCopyCalls{
            .copy_resource =
                [this](ID3D11DeviceContext* context, ID3D11Resource* to, ID3D11Resource* from) {
                    world.note("gpu.CopyResource");
                    device_calls.copy_resource(context, to, from);
                },
            .end =
                [this](ID3D11DeviceContext* context, ID3D11Asynchronous* query) {
                    world.note("gpu.End");
                    device_calls.end(context, query);
                },
            .get_data =
                [this](ID3D11DeviceContext* context, ID3D11Asynchronous* query, UINT flags) {
                    ++data_polls;
                    const HRESULT hr = device_calls.get_data(context, query, flags);
                    if (hr == S_OK) world.note("gpu.GetData S_OK");
                    return hr;
                },
            .map =
                [this](ID3D11DeviceContext* context, ID3D11Resource* resource, D3D11_MAPPED_SUBRESOURCE* mapped) {
                    ++read_backs;
                    world.note("gpu.Map");
                    return device_calls.map(context, resource, mapped);
                },
        };
    }
    ~FakedRecorder() { faked_recorder_sink_writer = nullptr; }
    FakedRecorder(const FakedRecorder&) = delete;
    FakedRecorder& operator=(const FakedRecorder&) = delete;

    // Runs the job on a thread of its own until the clock reaches stop (100-ns
    // units), when the recording is stopped as the user would; without run, the
    // recording is stopped by whoever runs it.
    std::optional<GifFrameList> run(RecorderJob job, std::int64_t stop) {
        state = job.state;
        stop_at = stop;
        std::optional<GifFrameList> gifs;
        std::thread recorder([&] { gifs = recorder_thread(std::move(job), hooks); });
        recorder.join();
        return gifs;
    }

    // Each written sample's stream and time.
    std::vector<std::pair<DWORD, LONGLONG>> sample_times() const {
        std::vector<std::pair<DWORD, LONGLONG>> out;
        for (const auto& w : writer.written) {
            LONGLONG time = -1;
            w.sample->GetSampleTime(&time);
            out.push_back({w.stream, time});
        }
        return out;
    }
};

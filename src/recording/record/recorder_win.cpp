#include "recording/record/recorder_win.h"

#include <exception>
#include <thread>

#include "core/base/diag.h"
#include "core/base/winapi.h"
#include "core/capture/d3d_device_win.h"
#include "core/capture/session_win.h"
#include "platform/precise_sleep_win.h"
#include "recording/audio/core_audio_win.h"
#include "recording/mp4/mp4_writer_win.h"
#include "recording/record/capture_clock.h"
#include "recording/record/frame_loop.h"

namespace {

// The pool's frames, copied through one staging texture that is made again only
// when the frame texture's size changes.
class PoolFrameSource : public RecordingFrameSource {
public:
    PoolFrameSource(const D3dDevicePair& pair, CaptureSession& session) : pair_(pair), session_(session) {}
    ~PoolFrameSource() override { release_frame(); }

    Result<std::optional<std::int64_t>> next_frame() override {
        auto frame = try_next_frame(session_.pool());
        if (!frame) return std::optional<std::int64_t>();
        auto time = frame_system_relative_time(frame->get());
        if (!time) return fail(std::move(time).error());
        frame_ = std::move(*frame);
        return std::optional<std::int64_t>(*time);
    }

    Result<MappedFrameView> map_frame() override {
        if (Status copied = copy_to_staging(); !copied) return fail(std::move(copied).error());
        return map_kept();
    }

    // A gated frame goes no further than the staging texture; its rows are read only
    // if the screen then stands still. The copy runs on the device after the call
    // returns, while the frame's texture goes back to the pool for the compositor to
    // draw into: mapping waits for the copy to finish first.
    Status keep_frame() override {
        if (Status copied = copy_to_staging(); !copied) return fail(std::move(copied).error());
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (HRESULT hr = pair_.context->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &mapped); FAILED(hr))
            return fail(hresult_error(hr));
        pair_.context->Unmap(staging_.get(), 0);
        return {};
    }

    Result<MappedFrameView> map_kept() override {
        if (!staging_) return fail(hresult_error(E_UNEXPECTED));
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (HRESULT hr = pair_.context->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &mapped); FAILED(hr))
            return fail(hresult_error(hr));
        mapped_ = true;
        return MappedFrameView{static_cast<const std::uint8_t*>(mapped.pData), mapped.RowPitch, staging_width_,
                               staging_height_};
    }

    void unmap_frame() override {
        if (!mapped_) return;
        pair_.context->Unmap(staging_.get(), 0);
        mapped_ = false;
    }

    void release_frame() override {
        unmap_frame();
        frame_.reset();
    }

    void close() override { session_.close(); }

private:
    Status copy_to_staging() {
        auto texture = frame_texture(frame_.get());
        if (!texture) return fail(std::move(texture).error());
        D3D11_TEXTURE2D_DESC desc{};
        (*texture)->GetDesc(&desc);
        if (!staging_ || desc.Width != staging_width_ || desc.Height != staging_height_) {
            D3D11_TEXTURE2D_DESC staging_desc = desc;
            staging_desc.Usage = D3D11_USAGE_STAGING;
            staging_desc.BindFlags = 0;
            staging_desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            staging_desc.MiscFlags = 0;
            ComPtr<ID3D11Texture2D> staging;
            if (HRESULT hr = pair_.device->CreateTexture2D(&staging_desc, nullptr, staging.put()); FAILED(hr))
                return fail(hresult_error(hr));
            staging_ = std::move(staging);
            staging_width_ = desc.Width;
            staging_height_ = desc.Height;
        }
        pair_.context->CopyResource(staging_.get(), texture->get());
        return {};
    }

    const D3dDevicePair& pair_;
    CaptureSession& session_;
    ComPtr<wgc::IDirect3D11CaptureFrame> frame_;
    ComPtr<ID3D11Texture2D> staging_;
    UINT staging_width_ = 0;
    UINT staging_height_ = 0;
    bool mapped_ = false;
};

class Mp4Sink : public RecordingSink {
public:
    Mp4Sink(const MediaFoundationApi& api, const Mp4Writer& writer, std::optional<AudioFormat> audio)
        : api_(api), writer_(writer), audio_(audio) {}

    Status write_video(std::span<const std::uint8_t> bgra, std::int64_t time, std::int64_t duration) override {
        return write_video_sample(api_, writer_, bgra, time, duration);
    }
    Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) override {
        return write_audio_samples(api_, writer_.sink_writer.get(), *writer_.audio_stream, samples, audio_->sample_rate,
                                   audio_->channels, time);
    }
    Status finalize() override { return finalize_mp4(writer_); }

private:
    const MediaFoundationApi& api_;
    const Mp4Writer& writer_;
    std::optional<AudioFormat> audio_;
};

Result<ComPtr<wgc::IGraphicsCaptureItem>> create_item(wgc::IGraphicsCaptureItemInterop* interop,
                                                      const CaptureTarget& target, std::optional<Rect>& region) {
    if (target.kind != CaptureTarget::region_kind)
        return create_capture_item(interop, reinterpret_cast<HWND>(target.handle));
    HMONITOR monitor = reinterpret_cast<HMONITOR>(target.handle);
    auto item = create_capture_item(interop, monitor);
    if (!item) return item;
    // The result is not looked at: a failure leaves the monitor's rectangle zero.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    region = region_on_monitor(
        target.rect, Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom});
    return item;
}

Result<std::vector<GifFrame>> record(const RecorderJob& job, const RecorderHooks& hooks) {
    auto api = hooks.media_foundation();
    if (!api) return fail(std::move(api).error());
    if (Status started = mf_startup(**api); !started) return fail(std::move(started).error());

    // The probe and the capture objects need the process's multithreaded
    // apartment; without it the probe would find no device and the recording no
    // sound. The capture steps enter it themselves when they need it.
    (void)hooks.capture->enter_mta();
    AudioSource source = job.audio_source;
    std::optional<DeviceMixFormat> device;
    if (source != AudioSource::Off) device = hooks.probe_audio(source);
    if (!device) source = AudioSource::Off;
    std::optional<AudioFormat> encode;
    if (device) {
        encode = encode_format_for(*device);
        eprintln("{}", audio_format_line(*device, *encode));
    }

    auto pair = create_d3d_device();
    if (!pair) return fail(std::move(pair).error());
    auto runtime_device = wrap_d3d_device(pair->device.get(), *hooks.capture);
    if (!runtime_device) return fail(std::move(runtime_device).error());
    auto interop = capture_item_interop(*hooks.capture);
    if (!interop) return fail(std::move(interop).error());
    std::optional<Rect> region;
    auto item = create_item(interop->get(), job.target, region);
    if (!item) return fail(std::move(item).error());
    auto size = capture_item_size(item->get());
    if (!size) return fail(std::move(size).error());
    const RecordingGeometry geometry = recording_geometry(size->Width, size->Height, region);

    auto session =
        open_capture_session(runtime_device->get(), item->get(),
                             CaptureSessionOptions{{geometry.pool_width, geometry.pool_height}, true}, *hooks.capture);
    if (!session) return fail(std::move(session).error());
    if (Status s = start_capture(*session); !s) return fail(std::move(s).error());

    auto writer =
        open_mp4_writer(**api, job.mp4_path, std::uint32_t(geometry.width), std::uint32_t(geometry.height), encode);
    if (!writer) return fail(std::move(writer).error());

    // Declared last so that it goes first: the receiving end (which closes the
    // channel for the audio thread), then the writer and the rest. The audio
    // thread resamples: only it knows which device, and so which mix format, a
    // block came from when the default device changes mid-way.
    const bool has_audio = writer->audio_stream.has_value() && source != AudioSource::Off;
    AudioReceiver receiver;
    if (has_audio) {
        auto [sender, receiving] = make_audio_channel();
        receiver = std::move(receiving);
        hooks.start_audio(std::move(sender), job.state, source, *encode);
    }

    PoolFrameSource frames(*pair, *session);
    Mp4Sink sink(**api, *writer, encode);
    FrameLoopPorts ports{
        frames,
        sink,
        [&]() -> std::optional<TimedAudioBlock> {
            TimedAudioBlock block;
            if (receiver.try_receive(block) != ReceiveStatus::Received) return std::nullopt;
            return block;
        },
        hooks.sleep,
        hooks.capture_clock,
    };
    const FrameLoopSetup setup{geometry, job.record_gif, has_audio ? encode : std::nullopt};
    return run_frame_loop(setup, ports, *job.state);
}

void store_failure(RecordingState& state, std::string text) {
    state.set_error(std::move(text));
    state.stop = true;
}

}  // namespace

RecorderHooks real_recorder_hooks() {
    return RecorderHooks{
        [] { return media_foundation(); },
        [](AudioSource source) { return probe_audio_device(source); },
        [](AudioSender sender, std::shared_ptr<RecordingState> state, AudioSource source, AudioFormat encode) {
            std::thread([sender = std::move(sender), state = std::move(state), source, encode]() mutable {
                audio_capture_thread(std::move(sender), stop_flag(state), source, encode);
            }).detach();
        },
        &real_capture_hooks(),
        [](std::chrono::milliseconds ms) { precise_sleep(ms); },
        [] {
            LARGE_INTEGER counter{}, frequency{};
            QueryPerformanceCounter(&counter);
            QueryPerformanceFrequency(&frequency);
            return time_span_from_counter(counter.QuadPart, frequency.QuadPart);
        },
    };
}

std::optional<std::vector<GifFrame>> recorder_thread(RecorderJob job, const RecorderHooks& hooks) {
    try {
        auto gifs = record(job, hooks);
        if (!gifs) {
            store_failure(*job.state, one_line(gifs.error()));
            return std::nullopt;
        }
        if (!job.record_gif) return std::nullopt;
        return std::move(*gifs);
    } catch (...) {
        store_failure(*job.state, "recorder panicked");
        return std::nullopt;
    }
}

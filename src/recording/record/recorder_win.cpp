/*
 * Runs one recording on the recorder thread. It starts Media Foundation, probes the audio device
 * and builds the D3D device, capture item and capture session. It then opens the MP4 writer,
 * starts the audio thread behind a channel when there is sound, and hands frames, sink and an
 * audio poller to run_frame_loop until the state's stop flag ends it. recorder_thread wraps record
 * so that any error or exception becomes the state's error text plus stop, and a guard sets
 * finished on every path out. real_recorder_hooks binds each hook to the system's own call.
 */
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
#include "recording/record/pool_frames_win.h"

namespace {

// Adapts the open Mp4Writer to the frame loop's sink. It holds references only, so the api and
// writer must outlive it, as they do in record, where both are made before it.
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

// A window target captures that window and leaves region unset. A region target captures its whole
// monitor and sets region to the job's rectangle placed on the monitor's bounds, which
// recording_geometry then crops to.
Result<ComPtr<wgc::IGraphicsCaptureItem>> create_item(wgc::IGraphicsCaptureItemInterop* interop,
                                                      const CaptureTarget& target, std::optional<Rect>& region) {
    if (target.kind != CaptureTarget::region_kind)
        return create_capture_item(interop, reinterpret_cast<HWND>(target.handle));
    HMONITOR monitor = reinterpret_cast<HMONITOR>(target.handle);
    auto item = create_capture_item(interop, monitor);
    // When the monitor's item fails, region stays unset and the error goes back as it is.
    if (!item) return item;
    // The result is not looked at: a failure leaves the monitor's rectangle zero.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    region = region_on_monitor(
        target.rect, Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom});
    return item;
}

Result<GifFrameList> record(const RecorderJob& job, const RecorderHooks& hooks) {
    auto api = hooks.media_foundation();
    if (!api) return fail(std::move(api).error());
    if (Status started = mf_startup(**api); !started) return fail(std::move(started).error());

    // The probe and the capture objects need the process's multithreaded
    // apartment; without it the probe would find no device and the recording no
    // sound. The capture steps enter it themselves when they need it.
    (void)hooks.capture->enter_mta();
    // Sound falls back to Off when the job asked for none or the probe found no device. encode
    // then stays empty, so the writer is opened without an audio format.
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
    // The item's size and the optional region give both the pool's size and the output size that
    // the writer is opened with.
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
        // Reaching here means source is not Off, so the probe found a device and encode is set,
        // which makes *encode valid.
        hooks.start_audio(std::move(sender), job.state, source, *encode);
    }

    // Borrows the device pair and the session, which live until record returns. The capture clock
    // doubles as the copy-wait timer.
    PoolFrameSource frames(*pair, *session, hooks.frame_copies, {hooks.capture_clock, hooks.yield});
    Mp4Sink sink(**api, *writer, encode);
    FrameLoopPorts ports{
        frames,
        sink,
        [&]() -> std::optional<TimedAudioBlock> {
            // Polls without waiting: any status other than Received, such as empty or closed,
            // reads as no audio for now.
            TimedAudioBlock block;
            if (receiver.try_receive(block) != ReceiveStatus::Received) return std::nullopt;
            return block;
        },
        hooks.sleep,
        hooks.capture_clock,
    };
    // The loop gets an audio format only when a channel was opened, so a writer without an audio
    // stream is never given samples.
    const FrameLoopSetup setup{geometry, job.record_gif, has_audio ? encode : std::nullopt};
    return run_frame_loop(setup, ports, *job.state);
}

// The error is stored before stop is set, so whoever sees stop can already read the text.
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
            // The thread is detached. The state outlives the recorder as long as the audio thread
            // holds the stop flag, which shares ownership of the state.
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
            // The raw counter is scaled by the counter's frequency into the capture clock's units.
            return time_span_from_counter(counter.QuadPart, frequency.QuadPart);
        },
        real_frame_copy_calls(),
        [] { std::this_thread::yield(); },
    };
}

std::optional<GifFrameList> recorder_thread(RecorderJob job, const RecorderHooks& hooks) {
    // Set once record has returned: the file is finalized and everything released.
    struct Finished {
        RecordingState& state;
        // The destructor runs on every return, including after store_failure and the catch, so
        // finished always comes after the error and stop.
        ~Finished() { state.finished = true; }
    } finished{*job.state};
    try {
        auto gifs = record(job, hooks);
        if (!gifs) {
            store_failure(*job.state, one_line(gifs.error()));
            return std::nullopt;
        }
        // Without record_gif the frames are dropped even when the recording succeeded.
        if (!job.record_gif) return std::nullopt;
        return std::move(*gifs);
    } catch (...) {
        store_failure(*job.state, "recorder panicked");
        return std::nullopt;
    }
}

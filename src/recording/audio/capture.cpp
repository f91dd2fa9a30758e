/*
 * Runs one recording's audio capture over injected services. A watcher thread turns the
 * recording's stop flag into audio_stop. The capture thread opens the source and hands the stream
 * to follow_default_device, whose capture callback builds a resampler and runs the poll loop,
 * where drain_packets empties the device on each poll. Teardown goes in order: the notices after
 * the last stream, then the sender, then the join on the watcher.
 */
#include "recording/audio/capture.h"

#include <system_error>
#include <utility>

#include "recording/audio/device_follow.h"

// std::thread throws std::system_error when it cannot start a thread; that becomes nullopt here.
std::optional<std::thread> start_thread(std::function<void()> body) {
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

bool is_device_invalidated(const Error& error) {
    return error.code_kind == ErrorCodeKind::HResult && error.code == device_invalidated_code;
}

CaptureEnd drain_packets(AudioCaptureStream& stream, Resampler& resampler, AudioSender& sender) {
    const PacketFormat format = packet_format(stream.format());
    const auto ended = [](const Error& error) {
        return is_device_invalidated(error) ? CaptureEnd::DeviceLost : CaptureEnd::Done;
    };
    for (;;) {
        Result<std::uint32_t> size = stream.next_packet_size();
        if (!size) return ended(size.error());
        // An empty queue ends this drain; the capture loop sleeps and polls again.
        if (*size == 0) return CaptureEnd::Done;
        Result<AudioPacket> packet = stream.get_buffer();
        if (!packet) return ended(packet.error());
        const AudioBlock raw = convert_packet(packet->data, packet->frames, packet->flags, format);
        // raw owns its converted floats, so the lent buffer goes back before resampling.
        stream.release_buffer(packet->frames);
        AudioBlock block = resample(resampler, raw);
        // The resampler can hold frames back and give nothing for a short packet.
        if (block.empty()) continue;
        if (!sender.send(std::move(block))) return CaptureEnd::Done;
    }
}

CaptureEnd run_capture_loop(AudioCaptureStream& stream, Resampler& resampler, AudioSender& sender,
                            const std::atomic<bool>& audio_stop, const Sleeper& sleep, DefaultDeviceNotices& notices) {
    while (!audio_stop.load()) {
        const CaptureEnd end = drain_packets(stream, resampler, sender);
        sleep(capture_poll_interval);
        if (end == CaptureEnd::DeviceLost) return end;
        if (notices.take_change()) return CaptureEnd::DefaultChanged;
    }
    return CaptureEnd::Done;
}

void watch_for_stop(const std::atomic<bool>& recording_stop, std::atomic<bool>& audio_stop, const Sleeper& sleep) {
    while (!recording_stop.load()) sleep(stop_watch_interval);
    audio_stop.store(true);
}

void run_audio_capture(AudioSender sender, RecordingStop recording_stop, AudioSource source, AudioFormat encode,
                       const AudioCaptureServices& services) {
    auto audio_stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::thread> watcher = services.start(
        [recording_stop, audio_stop, sleep = services.sleep] { watch_for_stop(*recording_stop, *audio_stop, sleep); });
    // Without a watcher nothing would set audio_stop, so capture never starts; the sender's
    // destructor closes the channel on return.
    if (!watcher) return;

    std::unique_ptr<DefaultDeviceNotices> notices = services.watch_default ? services.watch_default(source) : nullptr;
    if (!notices) notices = std::make_unique<NoDefaultDeviceNotices>();

    // The error of a failed start is dropped: the recording keeps a silent track.
    notices->take_change();
    // The take_change above drops any change already pending, so only later notices end a stream.
    Result<std::unique_ptr<AudioCaptureStream>> opened = services.open(source);
    if (opened && *opened) {
        // Runs once for each stream opened; each gets a resampler for that stream's own mix
        // format.
        const CaptureStream capture = [&](AudioCaptureStream& stream) {
            Resampler resampler = make_resampler(stream.format(), encode);
            return run_capture_loop(stream, resampler, sender, *audio_stop, services.sleep, *notices);
        };
        follow_default_device(std::move(*opened), DeviceFollowing{.source = source,
                                                                  .open = services.open,
                                                                  .capture = capture,
                                                                  .notices = *notices,
                                                                  .audio_stop = *audio_stop,
                                                                  .sleep = services.sleep,
                                                                  .report = services.report});
    }
    // Unregistered only after the last stream was released.
    notices.reset();
    // Closing before the join lets the receiver see Closed even while the watcher still waits for
    // the recording's stop.
    sender.close();
    watcher->join();
}

// The same watch as the services path, with real sleeps.
void audio_stop_watcher(RecordingStop recording_stop, std::shared_ptr<std::atomic<bool>> audio_stop) {
    watch_for_stop(*recording_stop, *audio_stop, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
}

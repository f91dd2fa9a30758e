#include "recording/audio/capture.h"

#include <system_error>
#include <utility>

std::optional<std::thread> start_thread(std::function<void()> body) {
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

void drain_packets(AudioCaptureStream& stream, AudioSender& sender) {
    const PacketFormat format = stream.format();
    for (;;) {
        Result<std::uint32_t> size = stream.next_packet_size();
        if (!size || *size == 0) return;
        Result<AudioPacket> packet = stream.get_buffer();
        if (!packet) return;
        AudioBlock block = convert_packet(packet->data, packet->frames, packet->flags, format);
        stream.release_buffer(packet->frames);
        if (!sender.send(std::move(block))) return;
    }
}

void run_capture_loop(AudioCaptureStream& stream, AudioSender& sender, const std::atomic<bool>& audio_stop,
                      const Sleeper& sleep) {
    while (!audio_stop.load()) {
        drain_packets(stream, sender);
        sleep(capture_poll_interval);
    }
}

void watch_for_stop(const RecordingState& state, std::atomic<bool>& audio_stop, const Sleeper& sleep) {
    while (!state.stop.load()) sleep(stop_watch_interval);
    audio_stop.store(true);
}

void run_audio_capture(AudioSender sender, std::shared_ptr<RecordingState> state, AudioSource source,
                       const AudioCaptureServices& services) {
    auto audio_stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::thread> watcher = services.start([state, audio_stop, sleep = services.sleep] {
        watch_for_stop(*state, *audio_stop, sleep);
    });
    if (!watcher) return;

    // The error of a failed start is dropped: the recording keeps a silent track.
    if (Result<std::unique_ptr<AudioCaptureStream>> stream = services.open(source); stream && *stream) {
        run_capture_loop(**stream, sender, *audio_stop, services.sleep);
        (*stream)->stop();
    }
    sender.close();
    watcher->join();
}

void audio_stop_watcher(std::shared_ptr<RecordingState> state, std::shared_ptr<std::atomic<bool>> audio_stop) {
    watch_for_stop(*state, *audio_stop, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
}

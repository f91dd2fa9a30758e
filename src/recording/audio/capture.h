#pragma once
// The audio capture thread and its stop watcher, as models over a small audio
// device interface: the platform side only opens the device and makes the calls.
//
// Order of one capture: the watcher starts first; then the device is opened, the
// capture loop drains every waiting packet, sends it as a block and sleeps 10 ms,
// until the watcher has seen the recording's stop flag (it looks every 30 ms); then
// the device is stopped and released, the sending end is dropped and the thread
// waits for the watcher. Every failure stays inside: the channel simply closes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "core/base/error.h"
#include "recording/audio/channel.h"
#include "recording/audio/packet.h"
#include "recording/record/records.h"

using Sleeper = std::function<void(std::chrono::milliseconds)>;

inline constexpr std::chrono::milliseconds capture_poll_interval{10};
inline constexpr std::chrono::milliseconds stop_watch_interval{30};

// A packet the device lends until release_buffer.
struct AudioPacket {
    const std::uint8_t* data = nullptr;
    std::uint32_t frames = 0;
    std::uint32_t flags = 0;
};

// A started capture stream of the device.
class AudioCaptureStream {
public:
    virtual ~AudioCaptureStream() = default;
    virtual PacketFormat format() const = 0;
    // Frames in the next packet; 0 when none is waiting.
    virtual Result<std::uint32_t> next_packet_size() = 0;
    virtual Result<AudioPacket> get_buffer() = 0;
    virtual void release_buffer(std::uint32_t frames) = 0;
    // Stops the stream; failures are ignored. Destruction releases the device.
    virtual void stop() = 0;
};

// Opens and starts a capture stream for the source; the platform error of the
// step that failed otherwise.
using OpenCaptureStream = std::function<Result<std::unique_ptr<AudioCaptureStream>>(AudioSource)>;

// Starts a thread; nothing when it cannot be started.
using StartThread = std::function<std::optional<std::thread>(std::function<void()>)>;
std::optional<std::thread> start_thread(std::function<void()> body);

struct AudioCaptureServices {
    OpenCaptureStream open;
    Sleeper sleep;
    StartThread start = start_thread;
};

// One packet loop: every waiting packet is converted and sent, until none is
// waiting, a call fails or the receiving end is gone (the block is then dropped).
void drain_packets(AudioCaptureStream& stream, AudioSender& sender);

// Packet loops with a 10 ms sleep after each, while audio_stop is false.
void run_capture_loop(AudioCaptureStream& stream, AudioSender& sender, const std::atomic<bool>& audio_stop,
                      const Sleeper& sleep);

// Reads the recording's stop flag every 30 ms; once it is set, sets audio_stop.
void watch_for_stop(const RecordingState& state, std::atomic<bool>& audio_stop, const Sleeper& sleep);

// The body of the audio capture thread over the services. Ends only after the
// recording's stop flag is set, even when capture failed, because it waits for
// its watcher; the sending end is dropped before that wait.
void run_audio_capture(AudioSender sender, std::shared_ptr<RecordingState> state, AudioSource source,
                       const AudioCaptureServices& services);

// The body of the watcher thread, with ordinary sleeps.
void audio_stop_watcher(std::shared_ptr<RecordingState> state, std::shared_ptr<std::atomic<bool>> audio_stop);

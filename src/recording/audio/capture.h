#pragma once
// The audio capture thread and its stop watcher, as models over a small audio
// device interface: the platform side only opens the device and makes the calls.
//
// Order of one capture: the watcher starts first; then the default endpoint's
// notices are registered and the device is opened, the capture loop drains every
// waiting packet, converts it to the encode format and sends it as a block, and
// sleeps 10 ms, until the watcher has seen the recording's stop flag (it looks
// every 30 ms); then the device is stopped and released, the notices are
// unregistered, the sending end is dropped and the thread waits for the watcher.
// Every failure stays inside: at the start the channel simply closes.
//
// The conversion to the encode format (sample rate, and channels folded or mapped)
// happens here, not in the recorder: only this thread knows which device a packet
// came from. The thread follows the default endpoint of the source's data flow
// and role (device_follow.h): a device that is invalidated (unplugged, disabled,
// removed) and a default that the system's notice says is another device now
// (the user switched output, headphones connected: the old device stays present
// and its stream goes on without a word) both make it open the new default and
// convert from its mix format to the same encode format, with a fresh resampler
// (the old one's held-back frame is dropped; the recorder's silence rule fills the
// gap). When no endpoint opens for 2 s it says so once, and it opens the next
// default that the system names.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/base/diag.h"
#include "core/base/error.h"
#include "recording/audio/audio_source.h"
#include "recording/audio/channel.h"
#include "recording/audio/default_device_notices.h"
#include "recording/audio/encode_format.h"
#include "recording/audio/packet.h"
#include "recording/mp4/audio_format.h"

using Sleeper = std::function<void(std::chrono::milliseconds)>;

// The recording's stop flag, held by reference count: the reference keeps the
// recording's state alive for as long as the audio threads run.
using RecordingStop = std::shared_ptr<const std::atomic<bool>>;

inline constexpr std::chrono::milliseconds capture_poll_interval{10};
inline constexpr std::chrono::milliseconds stop_watch_interval{30};

// AUDCLNT_E_DEVICE_INVALIDATED: the endpoint was unplugged, disabled or removed (a
// default that moves to another device leaves the old stream running).
inline constexpr std::uint32_t device_invalidated_code = 0x88890004;
bool is_device_invalidated(const Error& error);

inline constexpr std::string_view device_lost_line = "audio: device lost, recording the rest without sound";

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
    // The mix format its packets come in.
    virtual DeviceMixFormat format() const = 0;
    // Frames in the next packet; 0 when none is waiting.
    virtual Result<std::uint32_t> next_packet_size() = 0;
    virtual Result<AudioPacket> get_buffer() = 0;
    virtual void release_buffer(std::uint32_t frames) = 0;
    // Stops the stream; failures are ignored. Destruction releases the device.
    virtual void stop() = 0;
    // The endpoint id of the device (its GetId); empty when it is not known.
    virtual std::wstring device_id() const { return {}; }
};

// Opens and starts a capture stream for the source; the platform error of the
// step that failed otherwise.
using OpenCaptureStream = std::function<Result<std::unique_ptr<AudioCaptureStream>>(AudioSource)>;

// Starts a thread; nothing when it cannot be started.
using StartThread = std::function<std::optional<std::thread>(std::function<void()>)>;
std::optional<std::thread> start_thread(std::function<void()> body);

// Registers for the default endpoint's notices of the source, for as long as the
// result lives; called on the capture thread before its first open.
using WatchDefaultDevice = std::function<std::unique_ptr<DefaultDeviceNotices>(AudioSource)>;

struct AudioCaptureServices {
    OpenCaptureStream open;
    Sleeper sleep;
    StartThread start = start_thread;
    // Writes one diagnostic line.
    std::function<void(std::string_view)> report = write_stderr_line;
    // Empty, or giving nothing: no notices, only an invalidated device is followed.
    WatchDefaultDevice watch_default = {};
};

enum class CaptureEnd {
    Done,            // a packet loop: nothing more to take now; the capture loop: audio_stop was set
    DeviceLost,      // the device was invalidated
    DefaultChanged,  // the capture loop: the notices say the default is another device now
};

// One packet loop: every waiting packet is converted to floats, resampled to the
// encode format and sent when that gives samples, until none is waiting, a call
// fails or the receiving end is gone (the block is then dropped). DeviceLost when
// a call failed because the device was invalidated.
CaptureEnd drain_packets(AudioCaptureStream& stream, Resampler& resampler, AudioSender& sender);

// Packet loops with a 10 ms sleep after each, while audio_stop is false. After the
// sleep that follows an invalidated device it ends with DeviceLost, so a device
// that fails at once is not opened again in a hot loop; after any other sleep it
// ends with DefaultChanged when the notices have a change.
CaptureEnd run_capture_loop(AudioCaptureStream& stream, Resampler& resampler, AudioSender& sender,
                            const std::atomic<bool>& audio_stop, const Sleeper& sleep, DefaultDeviceNotices& notices);

// Reads the recording's stop flag every 30 ms; once it is set, sets audio_stop.
void watch_for_stop(const std::atomic<bool>& recording_stop, std::atomic<bool>& audio_stop, const Sleeper& sleep);

// The body of the audio capture thread over the services: blocks go out in the
// encode format. The notices are registered before the first open and released
// after the last stream. A failed first open ends capturing without a word (the
// channel closes); after that the default device is followed. Ends only after the
// recording's stop flag is set, even when capture failed, because it waits for
// its watcher; the sending end is dropped before that wait.
void run_audio_capture(AudioSender sender, RecordingStop recording_stop, AudioSource source, AudioFormat encode,
                       const AudioCaptureServices& services);

// The body of the watcher thread, with ordinary sleeps.
void audio_stop_watcher(RecordingStop recording_stop, std::shared_ptr<std::atomic<bool>> audio_stop);

#pragma once
// Following the default endpoint of the source through a capture. The stream of
// the open device is captured until audio_stop, until the device is invalidated
// (unplugged, disabled, removed) or until the system's notice says that the
// default is another device now (headphones chosen in the volume flyout, Bluetooth
// headphones connected: the old device stays present and never reports anything).
// Then the stream is stopped and released and the new default is opened: at once
// and, while that fails, every 100 ms for up to 2 s, because the system may not
// have promoted the next device yet. Only then is the loss reported, once per
// loss; the thread then waits for the next notice (or audio_stop) and opens the
// device it names, and the sound goes on. A program that takes the device for
// itself (exclusive mode) invalidates the stream too, and the reopen is refused
// until it lets go; the default stays the same then, so no notice comes: while no
// device is open, the current default is also tried once a second.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "recording/audio/audio_source.h"
#include "recording/audio/capture.h"
#include "recording/audio/default_device_notices.h"

inline constexpr std::chrono::milliseconds reopen_retry_interval{100};
inline constexpr std::chrono::milliseconds reopen_retry_span{2000};
// After a reported loss: how often the current default is tried without a notice.
inline constexpr std::chrono::milliseconds lost_device_retry_interval{1000};

// Captures one open stream until audio_stop (Done), a lost device or a notice.
using CaptureStream = std::function<CaptureEnd(AudioCaptureStream&)>;

struct DeviceFollowing {
    AudioSource source;
    const OpenCaptureStream& open;
    const CaptureStream& capture;
    DefaultDeviceNotices& notices;
    const std::atomic<bool>& audio_stop;
    const Sleeper& sleep;
    const std::function<void(std::string_view)>& report;
};

// Opens the source's default endpoint: an attempt at once, then one after each
// 100 ms sleep until 2 s have been slept (21 attempts), until one gives a stream
// or audio_stop is set; nothing otherwise. Each attempt first takes any waiting
// notice: the attempt opens whatever the default is by then.
std::unique_ptr<AudioCaptureStream> reopen_default_device(const DeviceFollowing& follow);

enum class DefaultWait : std::uint8_t { Notice, Retry, Stop };

// Sleeps 10 ms at a time until a notice, audio_stop, or a second without either
// (Retry).
DefaultWait wait_for_default_change(const DeviceFollowing& follow);

// Captures from the opened first stream on, following the default as above, until
// audio_stop; every stream is stopped and released before the next is opened, and
// the notices always know the open device (empty while none is).
void follow_default_device(std::unique_ptr<AudioCaptureStream> stream, const DeviceFollowing& follow);

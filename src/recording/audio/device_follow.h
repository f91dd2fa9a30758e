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
// device it names, and the sound goes on.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "recording/audio/audio_source.h"
#include "recording/audio/capture.h"
#include "recording/audio/default_device_notices.h"

inline constexpr std::chrono::milliseconds reopen_retry_interval{100};
inline constexpr std::chrono::milliseconds reopen_retry_span{2000};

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

// Sleeps 10 ms at a time until a notice (true) or audio_stop (false).
bool wait_for_default_change(const DeviceFollowing& follow);

// Captures from the opened first stream on, following the default as above, until
// audio_stop; every stream is stopped and released before the next is opened, and
// the notices always know the open device (empty while none is).
void follow_default_device(std::unique_ptr<AudioCaptureStream> stream, const DeviceFollowing& follow);

#include "recording/audio/device_follow.h"

#include <cstdint>
#include <utility>

namespace {

// One attempt at the current default, answering any notice that came before it.
std::unique_ptr<AudioCaptureStream> try_default_device(const DeviceFollowing& follow) {
    follow.notices.take_change();
    Result<std::unique_ptr<AudioCaptureStream>> opened = follow.open(follow.source);
    if (opened && *opened) return std::move(*opened);
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioCaptureStream> reopen_default_device(const DeviceFollowing& follow) {
    const std::int64_t retries = reopen_retry_span / reopen_retry_interval;
    for (std::int64_t attempt = 0;; ++attempt) {
        if (follow.audio_stop.load()) return nullptr;
        if (auto stream = try_default_device(follow)) return stream;
        if (attempt == retries) return nullptr;
        follow.sleep(reopen_retry_interval);
    }
}

DefaultWait wait_for_default_change(const DeviceFollowing& follow) {
    for (std::chrono::milliseconds waited{0};; waited += capture_poll_interval) {
        if (follow.audio_stop.load()) return DefaultWait::Stop;
        if (follow.notices.take_change()) return DefaultWait::Notice;
        if (waited >= lost_device_retry_interval) return DefaultWait::Retry;
        follow.sleep(capture_poll_interval);
    }
}

void follow_default_device(std::unique_ptr<AudioCaptureStream> stream, const DeviceFollowing& follow) {
    // Whether the present loss was reported: a loss is reported once, however
    // many notices come before a device opens again.
    bool reported = false;
    for (;;) {
        if (stream) {
            follow.notices.set_open_device(stream->device_id());
            const CaptureEnd end = follow.capture(*stream);
            stream->stop();
            // Released before the next endpoint is opened.
            stream.reset();
            follow.notices.set_open_device({});
            if (end == CaptureEnd::Done) return;
            reported = false;
        } else {
            const DefaultWait waited = wait_for_default_change(follow);
            if (waited == DefaultWait::Stop) return;
            // Without a notice the default is the same device: one attempt, in
            // case the program that held it for itself has let go.
            if (waited == DefaultWait::Retry) {
                stream = try_default_device(follow);
                continue;
            }
        }
        stream = reopen_default_device(follow);
        if (stream || follow.audio_stop.load()) continue;
        if (!reported) follow.report(device_lost_line);
        reported = true;
    }
}

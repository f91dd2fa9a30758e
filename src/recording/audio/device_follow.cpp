#include "recording/audio/device_follow.h"

#include <cstdint>
#include <utility>

std::unique_ptr<AudioCaptureStream> reopen_default_device(const DeviceFollowing& follow) {
    const std::int64_t retries = reopen_retry_span / reopen_retry_interval;
    for (std::int64_t attempt = 0;; ++attempt) {
        if (follow.audio_stop.load()) return nullptr;
        // A notice that came before this attempt is answered by it.
        follow.notices.take_change();
        Result<std::unique_ptr<AudioCaptureStream>> opened = follow.open(follow.source);
        if (opened && *opened) return std::move(*opened);
        if (attempt == retries) return nullptr;
        follow.sleep(reopen_retry_interval);
    }
}

bool wait_for_default_change(const DeviceFollowing& follow) {
    for (;;) {
        if (follow.audio_stop.load()) return false;
        if (follow.notices.take_change()) return true;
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
        } else if (!wait_for_default_change(follow)) {
            return;
        }
        stream = reopen_default_device(follow);
        if (stream || follow.audio_stop.load()) continue;
        if (!reported) follow.report(device_lost_line);
        reported = true;
    }
}

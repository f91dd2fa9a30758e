// The window's real services and its opener: the platform's file services with the
// probe and the trim of recordings.
#include "recording/recdone/recdone.h"

#include "recording/trim/trim.h"

RecdoneServices real_recdone_services() {
    RecdoneServices services = recdone_file_services();
    services.probe = [](const std::u16string& path, std::uint32_t strip_width, std::uint32_t strip_height) {
        return probe_recording(path, strip_width, strip_height);
    };
    services.trim = [](const std::u16string& source, const std::u16string& destination, std::int64_t start,
                       std::int64_t end) { return trim_recording(source, destination, start, end); };
    return services;
}

void open_recdone_window(const std::u16string& mp4_path, const std::optional<std::u16string>& gif_path,
                         std::uint32_t frames_written, std::uint64_t seconds, MonitorHandle monitor) {
    (void)open_recdone_window_with(real_recdone_services(), mp4_path, gif_path, frames_written, seconds, monitor);
}

/*
 * Lets trim tests run without media. ScriptedReader hands out queued samples one per read() and
 * answers bytes() with the decimal time of the sample read last. RecordingWriter turns each write
 * and the finalize into a log line, so a test can see which samples reached the output and with
 * what times. Either fake can be made to fail at a chosen call.
 */
#pragma once
// A scripted reader of decoded samples and a writer that logs what it is given.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "recording/trim/trim_filter.h"

namespace trim_fakes {

// Builds a read with the third field false and the fourth true; video, audio and other fix the
// stream to 0, 1 and 2.
inline ReadSample sample(StreamKind kind, std::uint32_t stream, std::int64_t time,
                         std::optional<std::int64_t> duration) {
    return {stream, kind, false, true, time, duration};
}
inline ReadSample video(std::int64_t time, std::optional<std::int64_t> duration = std::nullopt) {
    return sample(StreamKind::Video, 0, time, duration);
}
inline ReadSample audio(std::int64_t time) { return sample(StreamKind::Audio, 1, time, std::nullopt); }
inline ReadSample other(std::int64_t time) { return sample(StreamKind::Other, 2, time, std::nullopt); }
// empty clears both flags on stream 0; ended sets the third, clears the fourth and keeps the given
// stream.
inline ReadSample empty(StreamKind kind) { return {0, kind, false, false, 0, std::nullopt}; }
inline ReadSample ended(StreamKind kind, std::uint32_t stream) { return {stream, kind, true, false, 0, std::nullopt}; }

class ScriptedReader final : public MediaReader {
public:
    explicit ScriptedReader(std::deque<ReadSample> script) : script_(std::move(script)) {}
    // The bytes() call, counted from 0, that fails like a short frame.
    std::size_t bytes_error_at = SIZE_MAX;

    Result<ReadSample> read() override {
        // An exhausted script fails instead of repeating a sample, so a caller reading more than
        // was scripted shows up as an error.
        if (script_.empty()) return fail("script ended");
        current_ = script_.front();
        script_.pop_front();
        return current_;
    }
    Result<std::vector<std::uint8_t>> bytes() override {
        // The post-increment compares the count before this call, so bytes_error_at = 0 fails the
        // first call; a failed call still counts.
        if (bytes_calls_++ == bytes_error_at) return fail("short frame buffer");
        // The sample's original time as its bytes, so the log shows which sample was written.
        const std::string text = fmt::format("{}", current_.time);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }

private:
    std::deque<ReadSample> script_;
    ReadSample current_;
    std::size_t bytes_calls_ = 0;
};

class RecordingWriter final : public TrimWriter {
public:
    explicit RecordingWriter(bool audio) : audio_(audio) {}
    std::vector<std::string> log;
    bool fail_finalize = false;
    // The write() call, counted from 0, that fails.
    std::size_t fail_write_at = SIZE_MAX;

    bool has_audio() const override { return audio_; }
    Status write(StreamKind kind, const std::vector<std::uint8_t>& bytes, std::int64_t time,
                 std::int64_t duration) override {
        // Counted like bytes(): a failed write uses up its index but is not logged, and any kind
        // other than video is logged as "audio".
        if (writes_++ == fail_write_at) return fail("write failed");
        log.push_back(fmt::format("{} {} {} bytes {}", kind == StreamKind::Video ? "video" : "audio", time, duration,
                                  std::string(bytes.begin(), bytes.end())));
        return {};
    }
    Status finalize() override {
        if (fail_finalize) return fail("finalize failed");
        log.push_back("finalize");
        return {};
    }

private:
    bool audio_;
    std::size_t writes_ = 0;
};

}  // namespace trim_fakes

#pragma once
// The MP4 file writer (_win.cpp only): a Media Foundation sink writer with one
// H.264 video stream fed with RGB32 frames and, when asked, one AAC audio stream
// fed with 16-bit PCM; and the helpers that write one sample to it. Every call
// takes the Media Foundation table it uses; the overloads without one use the
// process's (media_foundation()).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/com_ptr.h"
#include "recording/mp4/audio_format.h"
#include "recording/mp4/media_foundation_win.h"

struct Mp4Writer {
    ComPtr<IMFSinkWriter> sink_writer;
    std::uint32_t video_stream = 0;
    // Present exactly when the writer was opened with an AudioFormat.
    std::optional<std::uint32_t> audio_stream;
};

// Opens (creates or replaces) the file at path, an even width × height of at least
// 2 and a name ending in ".mp4", and begins writing. Errors, by step: "create sink
// writer", "add stream", "set input type (no H.264 encoder?)", "add audio stream",
// "set audio input type", "begin writing", each over the platform error; a media
// type that cannot be made or filled gives the platform error alone. On failure
// everything made is released; the file, if the platform made one, stays.
// The file is complete only after Finalize on the sink writer (the caller's).
Result<Mp4Writer> open_mp4_writer(const MediaFoundationApi& api, const std::u16string& path, std::uint32_t width,
                                  std::uint32_t height, std::optional<AudioFormat> audio);
Result<Mp4Writer> open_mp4_writer(const std::u16string& path, std::uint32_t width, std::uint32_t height,
                                  std::optional<AudioFormat> audio);

// Writes one frame (width × height × 4 bytes, blue, green, red, alpha, top row
// first) on the video stream at time with duration (100 ns units; the recorder
// passes video_sample_duration). Platform failures are returned without context.
Status write_video_sample(const MediaFoundationApi& api, const Mp4Writer& writer, std::span<const std::uint8_t> bgra,
                          std::int64_t time, std::int64_t duration);
Status write_video_sample(const Mp4Writer& writer, std::span<const std::uint8_t> bgra, std::int64_t time,
                          std::int64_t duration);

// Writes interleaved float samples as one 16-bit PCM sample on stream at time and
// returns its duration (whole frames × 10,000,000 ÷ rate). Platform failures are
// returned without context; a rate or channel count of 0 is refused (E_INVALIDARG)
// before anything is made.
Result<std::int64_t> write_audio_samples(const MediaFoundationApi& api, IMFSinkWriter* writer, std::uint32_t stream,
                                         std::span<const float> samples, std::uint32_t sample_rate,
                                         std::uint16_t channels, std::int64_t time);
Result<std::int64_t> write_audio_samples(IMFSinkWriter* writer, std::uint32_t stream, std::span<const float> samples,
                                         std::uint32_t sample_rate, std::uint16_t channels, std::int64_t time);

// Finalize on the sink writer: the file's index is written and the file closed.
// Platform failures are returned without context ("finalize mp4" is the caller's).
Status finalize_mp4(const Mp4Writer& writer);

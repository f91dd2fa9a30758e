#pragma once
// The copy loop of a trim, over a reader of decoded samples and a writer of new
// ones: which samples are kept, their shifted times and durations, and when the copy
// ends. The Media Foundation side supplies both.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/error.h"

// Which of the recording's streams a sample comes from: the first video stream, the
// first audio stream, or any other.
enum class StreamKind : std::uint8_t { Video, Audio, Other };

struct ReadSample {
    std::uint32_t stream = 0;  // the reader's stream index
    StreamKind kind = StreamKind::Other;
    bool end_of_stream = false;
    bool has_sample = false;
    std::int64_t time = 0;
    std::optional<std::int64_t> duration;  // none when the sample has none
};

class MediaReader {
public:
    virtual ~MediaReader() = default;
    // The next sample of any stream, or a read without one.
    virtual Result<ReadSample> read() = 0;
    // The last sample's bytes: for video a whole frame of the writer's size, for
    // audio its PCM unchanged.
    virtual Result<std::vector<std::uint8_t>> bytes() = 0;
};

class TrimWriter {
public:
    virtual ~TrimWriter() = default;
    virtual bool has_audio() const = 0;
    virtual Status write(StreamKind kind, const std::vector<std::uint8_t>& bytes, std::int64_t time,
                         std::int64_t duration) = 0;
    virtual Status finalize() = 0;
};

// Durations given to samples that carry none.
inline constexpr std::int64_t default_video_duration = 333'333;
inline constexpr std::int64_t default_audio_duration = 100'000;

// Copies the samples with start <= time < end, each at time − start, and finalizes
// ("finalize trim"). The copy ends at the video stream's end or its first sample at
// or past end (later audio is not written); a second end of the same stream (the
// reader has nothing left) also ends it. Read and write failures are returned as
// they are, and the writer is then not finalized.
Status copy_trim_range(MediaReader& reader, TrimWriter& writer, std::int64_t start, std::int64_t end);

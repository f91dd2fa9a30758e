/*
 * Runs a trim's copy loop: each read is checked for end of stream and range, kept only for video
 * or for audio the writer takes, fetched and written at its shifted time, and the writer is
 * finalized once the loop ends without error.
 */
#include "recording/trim/trim_filter.h"

#include <set>

Status copy_trim_range(MediaReader& reader, TrimWriter& writer, std::int64_t start, std::int64_t end) {
    std::set<std::uint32_t> ended;
    for (;;) {
        Result<ReadSample> read = reader.read();
        if (!read) return fail(read.error());
        const ReadSample& sample = *read;
        if (sample.end_of_stream) {
            // A reader whose streams have all ended keeps repeating their end.
            if (sample.kind == StreamKind::Video || !ended.insert(sample.stream).second) break;
            continue;
        }
        if (!sample.has_sample) continue;
        // Video at or past end stops the copy; audio there is only skipped.
        if (sample.time >= end) {
            if (sample.kind == StreamKind::Video) break;
            continue;
        }
        if (sample.time < start) continue;
        if (sample.kind == StreamKind::Other) continue;
        if (sample.kind == StreamKind::Audio && !writer.has_audio()) continue;

        Result<std::vector<std::uint8_t>> bytes = reader.bytes();
        if (!bytes) return fail(bytes.error());
        const std::int64_t fallback =
            sample.kind == StreamKind::Video ? default_video_duration : default_audio_duration;
        // With start 50,000,000, a sample at 50,333,333 is written at 333,333.
        Status written = writer.write(sample.kind, *bytes, sample.time - start, sample.duration.value_or(fallback));
        if (!written) return written;
    }
    Status finalized = writer.finalize();
    if (!finalized) return fail(std::move(finalized).error().context("finalize trim"));
    return {};
}

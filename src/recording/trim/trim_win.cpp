/*
 * Connects the trim to Media Foundation: the source reader is opened with audio, the indexes of
 * its first video and audio streams are found, and an MP4 writer is opened on a temporary path at
 * the source's picture size made even. SourceReaderSamples adapts IMFSourceReader to MediaReader,
 * refreshing the decoded video type when it changes; Mp4Samples adapts the MP4 writer to
 * TrimWriter, wrapping PCM bytes in new samples. After a seek to the start, copy_trim_range drives
 * both, and write_through_temporary moves the finished file over the destination.
 */
#include "recording/trim/trim_win.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/base/file_win.h"
#include "core/base/winapi.h"
#include "recording/mp4/mp4_writer_win.h"
#include "recording/trim/source_reader_win.h"
#include "recording/trim/trim_filter.h"

namespace {

// Only stream indexes 0 to 7 are examined; a first video or audio stream beyond them is not found,
// and its samples count as Other.
constexpr DWORD stream_slots = 8;

Status checked(HRESULT hr) {
    if (FAILED(hr)) return fail(hresult_error(hr));
    return {};
}

struct Streams {
    std::optional<DWORD> video;
    std::optional<DWORD> audio;
};

// The first video and the first audio stream: the ones the reader's
// FIRST_VIDEO_STREAM and FIRST_AUDIO_STREAM name, and so the ones whose types were set.
Streams find_streams(IMFSourceReader* reader) {
    Streams streams;
    for (DWORD index = 0; index < stream_slots; ++index) {
        ComPtr<IMFMediaType> type;
        // Type index 0 is the stream's first native type; a stream index past the last stream
        // fails and is skipped.
        if (FAILED(reader->GetNativeMediaType(index, 0, type.put())) || !type) continue;
        GUID major{};
        if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major))) continue;
        // The emptiness check keeps the lowest index when several streams share a major type.
        if (IsEqualGUID(major, MFMediaType_Video) && !streams.video) streams.video = index;
        if (IsEqualGUID(major, MFMediaType_Audio) && !streams.audio) streams.audio = index;
    }
    return streams;
}

// The first audio stream's rate and channel count after decoding, handed to open_mp4_writer;
// nullopt when the type or either value cannot be read.
std::optional<AudioFormat> decoded_audio_format(IMFSourceReader* reader) {
    ComPtr<IMFMediaType> type;
    if (FAILED(reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, type.put())) || !type)
        return std::nullopt;
    UINT32 rate = 0;
    UINT32 channels = 0;
    if (FAILED(type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate))) return std::nullopt;
    if (FAILED(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels))) return std::nullopt;
    return AudioFormat{rate, static_cast<std::uint16_t>(channels)};
}

// At least 2, rounded down to even: 1 gives 2, 1081 gives 1080.
std::uint32_t even_side(std::uint32_t side) { return std::max<std::uint32_t>(side, 2) & ~std::uint32_t{1}; }

class SourceReaderSamples final : public MediaReader {
public:
    SourceReaderSamples(OpenedReader& opened, const Streams& streams, std::uint32_t width, std::uint32_t height)
        : opened_(opened), streams_(streams), width_(width), height_(height) {}

    Result<ReadSample> read() override {
        // Releasing the previous sample first means a read with no sample makes bytes() fail
        // rather than return an earlier read's bytes.
        sample_ = {};
        DWORD index = 0;
        DWORD flags = 0;
        LONGLONG time = 0;
        const HRESULT hr =
            opened_.reader->ReadSample(MF_SOURCE_READER_ANY_STREAM, 0, &index, &flags, &time, sample_.put());
        if (FAILED(hr)) return fail(hresult_error(hr));
        // The flag comes with the first sample of the decoder's new output type; the
        // written frames keep the size the writer was opened with.
        if ((flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) && kind_of(index) == StreamKind::Video) {
            if (Status s = refresh_video_type(opened_); !s) return fail(s.error());
        }
        // has_sample is false on a read that carries only flags, such as end of stream.
        ReadSample read{index, kind_of(index), (flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0, static_cast<bool>(sample_),
                        time,  std::nullopt};
        LONGLONG duration = 0;
        // A duration the sample lacks stays nullopt, and copy_trim_range supplies its default.
        if (sample_ && SUCCEEDED(sample_->GetSampleDuration(&duration))) read.duration = duration;
        // Lets bytes() choose between decoding a frame and copying PCM.
        kind_ = read.kind;
        return read;
    }

    Result<std::vector<std::uint8_t>> bytes() override {
        if (!sample_) return fail(hresult_error(E_POINTER));
        // Frames come out at the writer's size whatever size the decoded type has changed to.
        if (kind_ == StreamKind::Video) return read_frame(sample_.get(), opened_, width_, height_);
        ComPtr<IMFMediaBuffer> buffer;
        if (Status s = checked(sample_->ConvertToContiguousBuffer(buffer.put())); !s) return fail(s.error());
        if (!buffer) return fail(hresult_error(E_POINTER));
        BYTE* data = nullptr;
        DWORD length = 0;
        if (Status s = checked(buffer->Lock(&data, nullptr, &length)); !s) return fail(s.error());
        // A null data pointer gives an empty vector instead of a range starting at null.
        std::vector<std::uint8_t> pcm(data, data == nullptr ? data : data + length);
        if (Status s = checked(buffer->Unlock()); !s) return fail(s.error());
        return pcm;
    }

private:
    StreamKind kind_of(DWORD index) const {
        if (streams_.video && index == *streams_.video) return StreamKind::Video;
        if (streams_.audio && index == *streams_.audio) return StreamKind::Audio;
        return StreamKind::Other;
    }

    // A reference, so refresh_video_type updates the caller's OpenedReader, which must outlive
    // this object.
    OpenedReader& opened_;
    Streams streams_;
    std::uint32_t width_;
    std::uint32_t height_;
    ComPtr<IMFSample> sample_;
    StreamKind kind_ = StreamKind::Other;
};

class Mp4Samples final : public TrimWriter {
public:
    // Holds references to api and writer; both must outlive it.
    Mp4Samples(const MediaFoundationApi& api, const Mp4Writer& writer) : api_(api), writer_(writer) {}

    bool has_audio() const override { return writer_.audio_stream.has_value(); }

    Status write(StreamKind kind, const std::vector<std::uint8_t>& bytes, std::int64_t time,
                 std::int64_t duration) override {
        if (kind == StreamKind::Video) return write_video_sample(api_, writer_, bytes, time, duration);
        return write_pcm(bytes, time, duration);
    }

    Status finalize() override { return finalize_mp4(writer_); }

private:
    Status write_pcm(const std::vector<std::uint8_t>& bytes, std::int64_t time, std::int64_t duration) {
        // Audio sent to a writer opened without an audio stream fails with E_UNEXPECTED.
        if (!writer_.audio_stream) return fail(hresult_error(E_UNEXPECTED));
        const DWORD length = static_cast<DWORD>(bytes.size());
        ComPtr<IMFMediaBuffer> buffer;
        HRESULT hr = api_.create_memory_buffer(length, buffer.put());
        if (FAILED(hr)) return fail(hresult_error(hr));
        if (!buffer) return fail(hresult_error(E_POINTER));
        BYTE* data = nullptr;
        if (Status s = checked(buffer->Lock(&data, nullptr, nullptr)); !s) return s;
        if (length != 0) std::memcpy(data, bytes.data(), length);
        if (Status s = checked(buffer->Unlock()); !s) return s;
        // The current length is set after the copy; otherwise the sample would carry no valid
        // bytes.
        if (Status s = checked(buffer->SetCurrentLength(length)); !s) return s;
        ComPtr<IMFSample> sample;
        hr = api_.create_sample(sample.put());
        if (FAILED(hr)) return fail(hresult_error(hr));
        if (!sample) return fail(hresult_error(E_POINTER));
        if (Status s = checked(sample->AddBuffer(buffer.get())); !s) return s;
        if (Status s = checked(sample->SetSampleTime(time)); !s) return s;
        if (Status s = checked(sample->SetSampleDuration(duration)); !s) return s;
        return checked(writer_.sink_writer->WriteSample(*writer_.audio_stream, sample.get()));
    }

    const MediaFoundationApi& api_;
    const Mp4Writer& writer_;
};

}  // namespace

Status trim_recording(const MediaFoundationApi& api, const TrimFileOps& files, const std::u16string& source,
                      const std::u16string& destination, std::int64_t start, std::int64_t end) {
    // Checked first: nothing is opened or written for a range with nothing in it.
    if (Status s = check_trim_range(start, end); !s) return s;
    (void)mf_startup(api);
    Result<OpenedReader> opened = open_source_reader(api, source, true);
    if (!opened) return fail(opened.error());
    IMFSourceReader* reader = opened->reader.get();
    const Streams streams = find_streams(reader);
    // A decoded audio format is looked for only when an audio stream was found.
    const std::optional<AudioFormat> audio = streams.audio ? decoded_audio_format(reader) : std::nullopt;
    const std::uint32_t width = even_side(opened->width);
    const std::uint32_t height = even_side(opened->height);

    // The lambda captures opened, reader and streams by reference; it runs within this call, while
    // they are still alive.
    return write_through_temporary(destination, files, [&](const std::u16string& temporary) -> Status {
        Result<Mp4Writer> writer = open_mp4_writer(api, temporary, width, height, audio);
        if (!writer) return fail(writer.error());

        PROPVARIANT position;
        PropVariantInit(&position);
        position.vt = VT_I8;
        // A negative start seeks to 0, while copy_trim_range still shifts by the start as given:
        // with start −10, a sample at 0 is written at 10.
        position.hVal.QuadPart = std::max<std::int64_t>(start, 0);
        // A reader that cannot seek still delivers from the start; the early samples are skipped.
        (void)reader->SetCurrentPosition(GUID_NULL, position);

        // The same even sides the writer was opened with, so each frame read matches it.
        SourceReaderSamples samples(*opened, streams, width, height);
        Mp4Samples output(api, *writer);
        // On failure the writer is left unfinalized, and write_through_temporary deletes the
        // temporary file.
        return copy_trim_range(samples, output, start, end);
    });
}

// The program's entry point, using the process's Media Foundation functions and the Windows file
// operations.
Status trim_recording(const std::u16string& source, const std::u16string& destination, std::int64_t start,
                      std::int64_t end) {
    Result<const MediaFoundationApi*> api = media_foundation();
    if (!api) return fail(api.error());
    return trim_recording(**api, windows_replace_file_ops(), source, destination, start, end);
}

/*
 * Opens an MP4 sink writer with a video stream and, optionally, an audio stream, then writes video
 * frames and audio blocks to it as samples. Each media type is built from the rows in
 * mp4_media_types and pushed into an IMFMediaType through MediaTypeAttributes. Each sample goes
 * bytes → filled_buffer → write_buffer → WriteSample. Every entry point has one overload that
 * takes a table (for fakes) and one that uses the process table from media_foundation(). The order
 * is: open (which also begins writing), any number of writes, then finalize_mp4.
 */
#include "recording/mp4/mp4_writer_win.h"

#include <cstring>
#include <limits>

#include "core/base/winapi.h"
#include "recording/mp4/mp4_media_types.h"
#include "recording/mp4/mp4_samples.h"

namespace {

// Maps each attribute to its MF_MT_ GUID; a value outside the enum gives GUID_NULL.
const GUID& attribute_guid(MediaAttribute attribute) {
    switch (attribute) {
    case MediaAttribute::MajorType: return MF_MT_MAJOR_TYPE;
    case MediaAttribute::Subtype: return MF_MT_SUBTYPE;
    case MediaAttribute::AvgBitrate: return MF_MT_AVG_BITRATE;
    case MediaAttribute::FrameSize: return MF_MT_FRAME_SIZE;
    case MediaAttribute::FrameRate: return MF_MT_FRAME_RATE;
    case MediaAttribute::InterlaceMode: return MF_MT_INTERLACE_MODE;
    case MediaAttribute::PixelAspectRatio: return MF_MT_PIXEL_ASPECT_RATIO;
    case MediaAttribute::DefaultStride: return MF_MT_DEFAULT_STRIDE;
    case MediaAttribute::AudioSamplesPerSecond: return MF_MT_AUDIO_SAMPLES_PER_SECOND;
    case MediaAttribute::AudioNumChannels: return MF_MT_AUDIO_NUM_CHANNELS;
    case MediaAttribute::AudioBitsPerSample: return MF_MT_AUDIO_BITS_PER_SAMPLE;
    case MediaAttribute::AudioBlockAlignment: return MF_MT_AUDIO_BLOCK_ALIGNMENT;
    case MediaAttribute::AudioAvgBytesPerSecond: return MF_MT_AUDIO_AVG_BYTES_PER_SECOND;
    }
    return GUID_NULL;
}

const GUID& value_guid(MediaGuid value) {
    switch (value) {
    case MediaGuid::Video: return MFMediaType_Video;
    case MediaGuid::Audio: return MFMediaType_Audio;
    case MediaGuid::H264: return MFVideoFormat_H264;
    case MediaGuid::Rgb32: return MFVideoFormat_RGB32;
    case MediaGuid::Aac: return MFAudioFormat_AAC;
    case MediaGuid::Pcm: return MFAudioFormat_PCM;
    }
    return GUID_NULL;
}

// Converts without context; step_error adds the step's name for the open sequence.
Status checked(HRESULT hr) {
    if (FAILED(hr)) return fail(hresult_error(hr));
    return {};
}

// Borrows the media type without holding a reference, so the caller's ComPtr must outlive it, as
// in make_media_type.
class MediaTypeAttributes final : public MediaTypeSetter {
public:
    explicit MediaTypeAttributes(IMFMediaType* type) : type_(type) {}
    Status set_guid(MediaAttribute attribute, MediaGuid value) override {
        return checked(type_->SetGUID(attribute_guid(attribute), value_guid(value)));
    }
    Status set_uint32(MediaAttribute attribute, std::uint32_t value) override {
        return checked(type_->SetUINT32(attribute_guid(attribute), value));
    }
    Status set_uint64(MediaAttribute attribute, std::uint64_t value) override {
        return checked(type_->SetUINT64(attribute_guid(attribute), value));
    }

private:
    IMFMediaType* type_;
};

Result<ComPtr<IMFMediaType>> make_media_type(const MediaFoundationApi& api,
                                             const std::vector<MediaAttributeRow>& rows) {
    ComPtr<IMFMediaType> type;
    const HRESULT hr = api.create_media_type(type.put());
    if (FAILED(hr)) return fail(hresult_error(hr));
    // A success that leaves the out pointer null, as a fake might, is reported as E_POINTER rather
    // than dereferenced.
    if (!type) return fail(hresult_error(E_POINTER));
    MediaTypeAttributes setter(type.get());
    if (Status set = apply_media_type(rows, setter); !set) return fail(set.error());
    return type;
}

Error step_error(HRESULT hr, std::string_view context) { return hresult_error(hr).context(context); }

// A memory buffer holding bytes, its current length set to their count.
Result<ComPtr<IMFMediaBuffer>> filled_buffer(const MediaFoundationApi& api, std::span<const std::uint8_t> bytes) {
    // Checked before narrowing, so byte counts beyond a DWORD are refused instead of wrapped.
    if (bytes.size() > std::numeric_limits<DWORD>::max()) return fail(hresult_error(E_INVALIDARG));
    const auto length = DWORD(bytes.size());
    ComPtr<IMFMediaBuffer> buffer;
    HRESULT hr = api.create_memory_buffer(length, buffer.put());
    if (FAILED(hr)) return fail(hresult_error(hr));
    if (!buffer) return fail(hresult_error(E_POINTER));
    BYTE* data = nullptr;
    hr = buffer->Lock(&data, nullptr, nullptr);
    if (FAILED(hr)) return fail(hresult_error(hr));
    // Unlocks before failing, so the buffer is not left locked when its ComPtr releases it.
    if (data == nullptr && length != 0) {
        buffer->Unlock();
        return fail(hresult_error(E_POINTER));
    }
    // With zero length nothing is copied, and a null data pointer is accepted.
    if (length != 0) std::memcpy(data, bytes.data(), length);
    if (Status unlocked = checked(buffer->Unlock()); !unlocked) return fail(unlocked.error());
    // Set after Unlock; it marks how many bytes of the buffer hold data.
    if (Status set = checked(buffer->SetCurrentLength(length)); !set) return fail(set.error());
    return buffer;
}

Status write_buffer(const MediaFoundationApi& api, IMFSinkWriter* writer, std::uint32_t stream, IMFMediaBuffer* buffer,
                    std::int64_t time, std::int64_t duration) {
    ComPtr<IMFSample> sample;
    HRESULT hr = api.create_sample(sample.put());
    if (FAILED(hr)) return fail(hresult_error(hr));
    if (!sample) return fail(hresult_error(E_POINTER));
    // The sample takes the buffer, and these failures go back without step context.
    if (Status s = checked(sample->AddBuffer(buffer)); !s) return s;
    // Time and duration are in 100-ns units, the same units as the stream clock's block times.
    if (Status s = checked(sample->SetSampleTime(time)); !s) return s;
    if (Status s = checked(sample->SetSampleDuration(duration)); !s) return s;
    return checked(writer->WriteSample(stream, sample.get()));
}

}  // namespace

Result<Mp4Writer> open_mp4_writer(const MediaFoundationApi& api, const std::u16string& path, std::uint32_t width,
                                  std::uint32_t height, std::optional<AudioFormat> audio) {
    // The sink writer takes a wide-character URL, so the UTF-16 path is converted first.
    const std::wstring url = to_wide(path);
    Mp4Writer writer;
    // No byte stream and no attributes: the sink writer picks the MPEG-4 container
    // from the ".mp4" name.
    HRESULT hr = api.create_sink_writer_from_url(url.c_str(), nullptr, nullptr, writer.sink_writer.put());
    if (FAILED(hr)) return fail(step_error(hr, "create sink writer"));
    if (!writer.sink_writer) return fail(step_error(E_POINTER, "create sink writer"));
    // Borrowed from the writer, which keeps ownership; on any failure below, the writer and its
    // sink writer are released on return.
    IMFSinkWriter* sink = writer.sink_writer.get();

    Result<ComPtr<IMFMediaType>> video_out = make_media_type(api, video_output_type(width, height));
    if (!video_out) return fail(video_out.error());
    DWORD video_stream = 0;
    // AddStream takes the output (encoded) type and gives the stream index that later calls and
    // the writer's video_stream use.
    hr = sink->AddStream(video_out->get(), &video_stream);
    if (FAILED(hr)) return fail(step_error(hr, "add stream"));
    writer.video_stream = video_stream;

    Result<ComPtr<IMFMediaType>> video_in = make_media_type(api, video_input_type(width, height));
    if (!video_in) return fail(video_in.error());
    // The input type is set after the stream exists, and it is what makes the sink writer insert
    // an encoder from RGB32 to H.264.
    hr = sink->SetInputMediaType(video_stream, video_in->get(), nullptr);
    if (FAILED(hr)) return fail(step_error(hr, "set input type (no H.264 encoder?)"));

    // Without a format only the video stream exists, and the audio steps are skipped.
    if (audio) {
        Result<ComPtr<IMFMediaType>> audio_out = make_media_type(api, audio_output_type(*audio));
        if (!audio_out) return fail(audio_out.error());
        DWORD audio_stream = 0;
        hr = sink->AddStream(audio_out->get(), &audio_stream);
        if (FAILED(hr)) return fail(step_error(hr, "add audio stream"));
        writer.audio_stream = audio_stream;

        Result<ComPtr<IMFMediaType>> audio_in = make_media_type(api, audio_input_type(*audio));
        if (!audio_in) return fail(audio_in.error());
        hr = sink->SetInputMediaType(audio_stream, audio_in->get(), nullptr);
        if (FAILED(hr)) return fail(step_error(hr, "set audio input type"));
    }

    // Comes after every stream and input type, since no stream can be added once writing has
    // begun.
    hr = sink->BeginWriting();
    if (FAILED(hr)) return fail(step_error(hr, "begin writing"));
    return writer;
}

Result<Mp4Writer> open_mp4_writer(const std::u16string& path, std::uint32_t width, std::uint32_t height,
                                  std::optional<AudioFormat> audio) {
    Result<const MediaFoundationApi*> api = media_foundation();
    if (!api) return fail(api.error());
    return open_mp4_writer(**api, path, width, height, audio);
}

Status write_video_sample(const MediaFoundationApi& api, const Mp4Writer& writer, std::span<const std::uint8_t> bgra,
                          std::int64_t time, std::int64_t duration) {
    // An Mp4Writer without a sink writer fails before any buffer is made.
    if (!writer.sink_writer) return fail(hresult_error(E_POINTER));
    // The bytes are copied as given; their size is not checked against the frame size here.
    Result<ComPtr<IMFMediaBuffer>> buffer = filled_buffer(api, bgra);
    if (!buffer) return fail(buffer.error());
    return write_buffer(api, writer.sink_writer.get(), writer.video_stream, buffer->get(), time, duration);
}

Status write_video_sample(const Mp4Writer& writer, std::span<const std::uint8_t> bgra, std::int64_t time,
                          std::int64_t duration) {
    Result<const MediaFoundationApi*> api = media_foundation();
    if (!api) return fail(api.error());
    return write_video_sample(**api, writer, bgra, time, duration);
}

Result<std::int64_t> write_audio_samples(const MediaFoundationApi& api, IMFSinkWriter* writer, std::uint32_t stream,
                                         std::span<const float> samples, std::uint32_t sample_rate,
                                         std::uint16_t channels, std::int64_t time) {
    // A zero rate or channel count would divide by zero below.
    if (sample_rate == 0 || channels == 0) return fail(hresult_error(E_INVALIDARG));
    if (writer == nullptr) return fail(hresult_error(E_POINTER));
    // Example: 960 stereo floats at 48000 Hz become 1920 bytes, 480 frames, and a duration of
    // 100,000 units.
    const std::vector<std::uint8_t> pcm = pcm16_bytes(samples);
    Result<ComPtr<IMFMediaBuffer>> buffer = filled_buffer(api, pcm);
    if (!buffer) return fail(buffer.error());
    // Samples past the last whole frame are still in the buffer but add nothing to the duration.
    const std::int64_t duration = audio_block_duration(samples.size(), channels, sample_rate);
    if (Status written = write_buffer(api, writer, stream, buffer->get(), time, duration); !written)
        return fail(written.error());
    // The duration set on the sample is returned; time + duration is where a block following on
    // without a gap starts.
    return duration;
}

Result<std::int64_t> write_audio_samples(IMFSinkWriter* writer, std::uint32_t stream, std::span<const float> samples,
                                         std::uint32_t sample_rate, std::uint16_t channels, std::int64_t time) {
    Result<const MediaFoundationApi*> api = media_foundation();
    if (!api) return fail(api.error());
    return write_audio_samples(**api, writer, stream, samples, sample_rate, channels, time);
}

Status finalize_mp4(const Mp4Writer& writer) {
    if (!writer.sink_writer) return fail(hresult_error(E_POINTER));
    // After Finalize, no more samples can be written through this sink writer.
    return checked(writer.sink_writer->Finalize());
}

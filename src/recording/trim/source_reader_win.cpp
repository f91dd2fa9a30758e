#include "recording/trim/source_reader_win.h"

#include <span>

#include "core/base/winapi.h"

namespace {

// The reader cannot build a decoder chain to the asked type; Wine's answer to RGB32.
constexpr HRESULT no_conversion = static_cast<HRESULT>(0xC00D5212);

Status checked(HRESULT hr) {
    if (FAILED(hr)) return fail(hresult_error(hr));
    return {};
}

Result<ComPtr<IMFMediaType>> media_type(const MediaFoundationApi& api, const GUID& major, const GUID& subtype) {
    ComPtr<IMFMediaType> type;
    HRESULT hr = api.create_media_type(type.put());
    if (FAILED(hr)) return fail(hresult_error(hr));
    if (!type) return fail(hresult_error(E_POINTER));
    if (Status s = checked(type->SetGUID(MF_MT_MAJOR_TYPE, major)); !s) return fail(s.error());
    if (Status s = checked(type->SetGUID(MF_MT_SUBTYPE, subtype)); !s) return fail(s.error());
    return type;
}

Status set_video_type(const MediaFoundationApi& api, IMFSourceReader* reader, const GUID& subtype, HRESULT& hr) {
    Result<ComPtr<IMFMediaType>> type = media_type(api, MFMediaType_Video, subtype);
    if (!type) return fail(type.error());
    hr = reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, type->get());
    return {};
}

}  // namespace

Result<OpenedReader> open_source_reader(const MediaFoundationApi& api, const std::u16string& path, bool with_audio) {
    ComPtr<IMFAttributes> attributes;
    HRESULT hr = api.create_attributes(attributes.put(), 1);
    if (FAILED(hr)) return fail(hresult_error(hr));
    if (!attributes) return fail("reader attributes");
    // Lets the reader convert the decoded video to the RGB format asked below.
    if (Status s = checked(attributes->SetUINT32(MF_SOURCE_READER_ENABLE_ADVANCED_VIDEO_PROCESSING, 1)); !s)
        return fail(s.error());

    OpenedReader opened;
    const std::wstring url = to_wide(path);
    hr = api.create_source_reader_from_url(url.c_str(), attributes.get(), opened.reader.put());
    if (FAILED(hr)) return fail(hresult_error(hr).context("open reader"));
    if (!opened.reader) return fail(hresult_error(E_POINTER).context("open reader"));
    IMFSourceReader* reader = opened.reader.get();

    if (Status s = set_video_type(api, reader, MFVideoFormat_RGB32, hr); !s) return fail(s.error());
    if (hr == no_conversion) {
        opened.format = FrameFormat::Nv12;
        if (Status s = set_video_type(api, reader, MFVideoFormat_NV12, hr); !s) return fail(s.error());
    }
    if (FAILED(hr)) return fail(hresult_error(hr).context("set video decode type"));

    if (with_audio) {
        Result<ComPtr<IMFMediaType>> audio = media_type(api, MFMediaType_Audio, MFAudioFormat_PCM);
        if (!audio) return fail(audio.error());
        // The writer's audio input is 16-bit PCM and the trim hands it the bytes as decoded.
        if (Status s = checked((*audio)->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16)); !s) return fail(s.error());
        // A recording without sound has no stream to set: not an error.
        (void)reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, nullptr, audio->get());
    }

    ComPtr<IMFMediaType> current;
    if (Status s = checked(reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, current.put())); !s)
        return fail(s.error());
    if (!current) return fail(hresult_error(E_POINTER));
    UINT64 size = 0;
    if (Status s = checked(current->GetUINT64(MF_MT_FRAME_SIZE, &size)); !s) return fail(s.error());
    opened.width = static_cast<std::uint32_t>(size >> 32);
    opened.height = static_cast<std::uint32_t>(size);
    UINT32 stride = 0;
    if (SUCCEEDED(current->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride))) {
        opened.stride = static_cast<std::int32_t>(stride);
    } else {
        const std::uint32_t row = opened.format == FrameFormat::Rgb32 ? opened.width * 4 : opened.width;
        opened.stride = static_cast<std::int32_t>(row);
    }
    return opened;
}

Result<std::vector<std::uint8_t>> read_frame(IMFSample* sample, const OpenedReader& reader,
                                             std::uint32_t out_width, std::uint32_t out_height) {
    ComPtr<IMFMediaBuffer> buffer;
    if (Status s = checked(sample->ConvertToContiguousBuffer(buffer.put())); !s) return fail(s.error());
    if (!buffer) return fail(hresult_error(E_POINTER));
    BYTE* data = nullptr;
    DWORD length = 0;
    if (Status s = checked(buffer->Lock(&data, nullptr, &length)); !s) return fail(s.error());
    const FrameLayout layout{reader.format, reader.width, reader.height, reader.stride};
    Result<std::vector<std::uint8_t>> frame =
        copy_frame_rows(std::span<const std::uint8_t>(data, data == nullptr ? 0 : length), layout, out_width,
                        out_height);
    const HRESULT unlocked = buffer->Unlock();
    if (!frame) return frame;
    if (FAILED(unlocked)) return fail(hresult_error(unlocked));
    return frame;
}

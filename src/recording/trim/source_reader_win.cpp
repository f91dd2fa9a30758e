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
        opened.video.format = FrameFormat::Nv12;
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

    if (Status s = refresh_video_type(opened); !s) return fail(s.error());
    const VideoArea picture = picture_area(opened.video);
    opened.width = static_cast<std::uint32_t>(picture.width);
    opened.height = static_cast<std::uint32_t>(picture.height);
    return opened;
}

Status refresh_video_type(OpenedReader& opened) {
    ComPtr<IMFMediaType> current;
    if (Status s = checked(opened.reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, current.put())); !s)
        return s;
    if (!current) return fail(hresult_error(E_POINTER));
    UINT64 size = 0;
    if (Status s = checked(current->GetUINT64(MF_MT_FRAME_SIZE, &size)); !s) return s;
    DecodedVideoType& video = opened.video;
    video.frame_width = static_cast<std::uint32_t>(size >> 32);
    video.frame_height = static_cast<std::uint32_t>(size);
    // The stride is stored as a UINT32 holding a signed value.
    UINT32 stride = 0;
    video.default_stride.reset();
    if (SUCCEEDED(current->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride)))
        video.default_stride = static_cast<std::int32_t>(stride);
    // The picture within a frame padded to the decoder's block size.
    MFVideoArea area{};
    UINT32 area_size = 0;
    video.aperture.reset();
    if (SUCCEEDED(current->GetBlob(MF_MT_MINIMUM_DISPLAY_APERTURE, reinterpret_cast<UINT8*>(&area), sizeof(area),
                                   &area_size)) &&
        area_size == sizeof(area)) {
        // Fractions of a pixel are left out: the picture starts at a whole one.
        video.aperture = VideoArea{area.OffsetX.value, area.OffsetY.value, static_cast<std::int32_t>(area.Area.cx),
                                   static_cast<std::int32_t>(area.Area.cy)};
    }
    return {};
}

namespace {

// Unlocks on every path; the copy's error comes first.
Result<std::vector<std::uint8_t>> unlocked(Result<std::vector<std::uint8_t>> frame, HRESULT unlock) {
    if (!frame) return frame;
    if (FAILED(unlock)) return fail(hresult_error(unlock));
    return frame;
}

// A 2-D buffer locked in place for reading: scan line 0 is the top row, and a
// negative pitch runs up through memory from it, so the frame starts
// buffer_height − 1 rows lower. The lock also gives the buffer's bounds (Lock2D
// gives none, and the media buffer's lengths do not apply to it): the frame must
// lie inside them, or it is refused.
Result<std::vector<std::uint8_t>> read_2d(IMF2DBuffer2* buffer, const DecodedVideoType& video, std::uint32_t out_width,
                                          std::uint32_t out_height) {
    BYTE* scanline0 = nullptr;
    LONG pitch = 0;
    BYTE* buffer_start = nullptr;
    DWORD buffer_length = 0;
    if (Status s =
            checked(buffer->Lock2DSize(MF2DBuffer_LockFlags_Read, &scanline0, &pitch, &buffer_start, &buffer_length));
        !s)
        return fail(s.error());
    const FrameLayout layout = pitched_layout(video, pitch);
    Result<std::vector<std::uint8_t>> frame = fail(make_error(
        "short frame buffer", make_error(fmt::format("2-D buffer of {} bytes, scan line 0 {} its start, pitch {}",
                                                     buffer_length, scanline0 ? "at" : "not", pitch))));
    // NV12 has no bottom-up form.
    if (scanline0 != nullptr && buffer_start != nullptr && (video.format == FrameFormat::Rgb32 || pitch >= 0)) {
        const std::uint64_t rows_above = layout.buffer_height == 0 ? 0 : layout.buffer_height - 1;
        const std::uint64_t back = pitch < 0 ? rows_above * static_cast<std::uint64_t>(-std::int64_t{pitch}) : 0;
        // Compared as addresses: a frame start outside the buffer is no pointer to form.
        const std::uint64_t top = reinterpret_cast<std::uintptr_t>(scanline0);
        const std::uint64_t begin = reinterpret_cast<std::uintptr_t>(buffer_start);
        const std::uint64_t end = begin + buffer_length;
        if (back <= top && top - back >= begin && top - back <= end) {
            const std::uint64_t offset = top - back - begin;
            // copy_frame_rows refuses a frame that reaches past the end.
            frame = copy_frame_rows(std::span<const std::uint8_t>(buffer_start + offset, buffer_length - offset),
                                    layout, out_width, out_height);
        }
    }
    return unlocked(std::move(frame), buffer->Unlock2D());
}

}  // namespace

Result<std::vector<std::uint8_t>> read_frame(IMFSample* sample, const OpenedReader& reader, std::uint32_t out_width,
                                             std::uint32_t out_height) {
    ComPtr<IMFMediaBuffer> buffer;
    if (Status s = checked(sample->ConvertToContiguousBuffer(buffer.put())); !s) return fail(s.error());
    if (!buffer) return fail(hresult_error(E_POINTER));
    // A 2-D buffer's rows may be padded beyond the type's stride; Lock copies them out
    // to a contiguous layout, Lock2DSize gives them in place with their pitch and the
    // buffer's bounds. A buffer without IMF2DBuffer2 is read through Lock, whose
    // length is checked: Lock2D gives no length at all.
    ComPtr<IMF2DBuffer2> surface;
    if (SUCCEEDED(buffer->QueryInterface(IID_IMF2DBuffer2, reinterpret_cast<void**>(surface.put()))) && surface)
        return read_2d(surface.get(), reader.video, out_width, out_height);

    BYTE* data = nullptr;
    DWORD length = 0;
    if (Status s = checked(buffer->Lock(&data, nullptr, &length)); !s) return fail(s.error());
    if (data == nullptr) length = 0;
    const FrameLayout layout = pitched_layout(reader.video, contiguous_pitch(reader.video, length));
    return unlocked(copy_frame_rows(std::span<const std::uint8_t>(data, length), layout, out_width, out_height),
                    buffer->Unlock());
}

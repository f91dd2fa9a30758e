#pragma once
// A source reader whose decoder changes its output type after the first frame, as
// Windows' H.264 decoder may: the first frame comes in the type the reader was
// opened with, the next with MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED and a frame
// padded beyond the picture, a minimum display aperture and a wider pitch. Its
// buffers offer IMF2DBuffer2, only IMF2DBuffer, or neither. The reader lives on the test's stack; buffers
// are counted, so a test sees every one released.
#include <windows.h>

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/com_ptr.h"
#include "recording/mp4/media_foundation_win.h"
#include "support/fake_com_win.h"

namespace fake_reader {

// The answer of Wine's reader to RGB32: no decoder chain to that type.
inline constexpr HRESULT topo_codec_not_found = static_cast<HRESULT>(0xC00D5212);

// A picture and where one decoded type places it.
struct PictureBytes {
    // RGB32: width × height × 4, top-down. NV12: the Y plane of width × height, then
    // the UV plane of height ÷ 2 rows of width bytes.
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One decoded output type: the frame its buffers hold, their pitch (negative for a
// bottom-up RGB32 frame), and what the media type says of it.
struct OutputType {
    std::uint32_t frame_width = 0;
    std::uint32_t frame_height = 0;
    std::int32_t pitch = 0;
    std::optional<std::int32_t> default_stride;
    std::optional<MFVideoArea> aperture;
    bool two_d = false;  // the buffers offer IMF2DBuffer
    // With two_d, IMF2DBuffer2 too; without it a 2-D buffer gives no bounds.
    bool two_d2 = true;
};

// Where Lock2DSize's bounds leave out one row of the frame's memory (the memory
// itself is whole, so a reader that ignores the bounds reads nothing foreign).
enum class ShortRow : std::uint8_t { None, First, Last };

inline MFVideoArea video_area(short left, short top, LONG width, LONG height) {
    MFVideoArea area{};
    area.OffsetX.value = left;
    area.OffsetY.value = top;
    area.Area.cx = width;
    area.Area.cy = height;
    return area;
}

inline int live_buffers = 0;

// A buffer holding one frame as a decoder lays it out. As a 2-D buffer, Lock2D
// gives scan line 0 (the top row) and the pitch, Lock2DSize also the buffer's start
// and length, one row short when asked; Lock gives what the documentation
// promises for a non-contiguous 2-D buffer: a copy in the contiguous layout (rows
// of the minimum stride).
class FrameBuffer final : public IMFMediaBuffer, public IMF2DBuffer2 {
public:
    FrameBuffer(std::vector<std::uint8_t> memory, const OutputType& type, bool nv12, std::vector<std::string>& calls,
                ShortRow short_row = ShortRow::None)
        : memory_(std::move(memory)), type_(type), nv12_(nv12), calls_(calls), short_row_(short_row) {
        ++live_buffers;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFMediaBuffer)) {
            *out = static_cast<IMFMediaBuffer*>(this);
        } else if (type_.two_d && IsEqualIID(iid, IID_IMF2DBuffer)) {
            *out = static_cast<IMF2DBuffer*>(this);
        } else if (type_.two_d && type_.two_d2 && IsEqualIID(iid, IID_IMF2DBuffer2)) {
            *out = static_cast<IMF2DBuffer2*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            --live_buffers;
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE Lock(BYTE** data, DWORD* max_length, DWORD* current_length) override {
        calls_.push_back("Lock");
        if (data == nullptr) return E_POINTER;
        if (type_.two_d) {
            contiguous_ = contiguous_copy();
            *data = contiguous_.data();
        } else {
            *data = memory_.data();
        }
        const DWORD length = static_cast<DWORD>(type_.two_d ? contiguous_.size() : memory_.size());
        if (max_length != nullptr) *max_length = length;
        if (current_length != nullptr) *current_length = length;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override {
        calls_.push_back("Unlock");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentLength(DWORD* length) override {
        *length = static_cast<DWORD>(memory_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentLength(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaxLength(DWORD* length) override {
        *length = static_cast<DWORD>(memory_.size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Lock2D(BYTE** scanline0, LONG* pitch) override {
        calls_.push_back("Lock2D");
        *scanline0 = memory_.data() + (type_.pitch < 0 ? std::size_t{type_.frame_height - 1} * -type_.pitch : 0);
        *pitch = type_.pitch;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Lock2DSize(MF2DBuffer_LockFlags flags, BYTE** scanline0, LONG* pitch, BYTE** start,
                                         DWORD* length) override {
        calls_.push_back(flags == MF2DBuffer_LockFlags_Read ? "Lock2DSize read" : "Lock2DSize");
        *scanline0 = memory_.data() + (type_.pitch < 0 ? std::size_t{type_.frame_height - 1} * -type_.pitch : 0);
        *pitch = type_.pitch;
        const std::size_t row = static_cast<std::size_t>(std::abs(type_.pitch));
        *start = memory_.data() + (short_row_ == ShortRow::First ? row : 0);
        *length = static_cast<DWORD>(memory_.size() - (short_row_ == ShortRow::None ? 0 : row));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Copy2DTo(IMF2DBuffer2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unlock2D() override {
        calls_.push_back("Unlock2D");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetScanline0AndPitch(BYTE** scanline0, LONG* pitch) override {
        return Lock2D(scanline0, pitch);
    }
    HRESULT STDMETHODCALLTYPE IsContiguousFormat(WINBOOL* contiguous) override {
        *contiguous = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContiguousLength(DWORD* length) override {
        *length = static_cast<DWORD>(contiguous_copy().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContiguousCopyTo(BYTE*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ContiguousCopyFrom(const BYTE*, DWORD) override { return E_NOTIMPL; }

private:
    ~FrameBuffer() = default;

    // The rows at the minimum stride, in the same order in memory.
    std::vector<std::uint8_t> contiguous_copy() const {
        const std::size_t row = nv12_ ? type_.frame_width : std::size_t{type_.frame_width} * 4;
        const std::size_t rows = type_.frame_height + (nv12_ ? (type_.frame_height + 1) / 2 : 0);
        const std::size_t pitch = static_cast<std::size_t>(std::abs(type_.pitch));
        std::vector<std::uint8_t> copy(row * rows);
        for (std::size_t r = 0; r < rows; ++r) std::memcpy(copy.data() + r * row, memory_.data() + r * pitch, row);
        return copy;
    }

    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> contiguous_;
    OutputType type_;
    bool nv12_;
    std::vector<std::string>& calls_;
    ShortRow short_row_;
    ULONG refs_ = 1;
};

// The frame memory of a type: the picture at the aperture's offset (or at 0, 0) in
// a frame of frame_width × frame_height at |pitch|, every other byte 0xEE. Bottom-up
// RGB32 keeps the top row last in memory. NV12's UV plane follows frame_height rows.
inline std::vector<std::uint8_t> place(const PictureBytes& picture, const OutputType& type, bool nv12) {
    const std::size_t pitch = static_cast<std::size_t>(std::abs(type.pitch));
    const std::size_t uv_rows = nv12 ? (type.frame_height + 1) / 2 : 0;
    std::vector<std::uint8_t> memory(pitch * (type.frame_height + uv_rows), 0xEE);
    const std::size_t left = type.aperture ? type.aperture->OffsetX.value : 0;
    const std::size_t top = type.aperture ? type.aperture->OffsetY.value : 0;
    const std::size_t pixel = nv12 ? 1 : 4;
    for (std::size_t y = 0; y < picture.height; ++y) {
        const std::size_t row = top + y;
        const std::size_t memory_row = !nv12 && type.pitch < 0 ? type.frame_height - 1 - row : row;
        std::memcpy(memory.data() + memory_row * pitch + left * pixel, picture.bytes.data() + y * picture.width * pixel,
                    picture.width * pixel);
    }
    if (nv12) {
        for (std::size_t y = 0; y < picture.height / 2; ++y)
            std::memcpy(memory.data() + (type.frame_height + top / 2 + y) * pitch + left,
                        picture.bytes.data() + (picture.height + y) * picture.width, picture.width);
    }
    return memory;
}

// Frames one second apart, one for each output type in turn after the first: frame
// 0 in types[0], frame 1 in types[1] with the change flag, and so on; the last type
// stays. Duration: frames × 1 s.
class FakeSourceReader final : public TestOwnedFake<IMFSourceReader> {
public:
    FakeSourceReader(const MediaFoundationApi& api, bool nv12, PictureBytes picture, std::vector<OutputType> types,
                     std::uint32_t frames)
        : api_(api), nv12_(nv12), picture_(std::move(picture)), types_(std::move(types)), frames_(frames) {}

    std::vector<std::string> calls;
    // The changed type comes without MF_MT_FRAME_SIZE, so reading it fails.
    bool drop_frame_size_after_change = false;
    // Every 2-D buffer's bounds leave out this row.
    ShortRow short_row = ShortRow::None;

    HRESULT STDMETHODCALLTYPE GetStreamSelection(DWORD, WINBOOL* selected) override {
        *selected = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD, WINBOOL) override { return S_OK; }

    // One stream: H.264 video.
    HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD index, DWORD type_index, IMFMediaType** out) override {
        *out = nullptr;
        if (!is_video(index)) return MF_E_INVALIDSTREAMNUMBER;
        if (type_index != 0) return MF_E_NO_MORE_TYPES;
        return make_type(MFVideoFormat_H264, nullptr, out);
    }
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD index, IMFMediaType** out) override {
        *out = nullptr;
        if (!is_video(index)) return MF_E_INVALIDSTREAMNUMBER;
        calls.push_back("GetCurrentMediaType");
        return make_type(nv12_ ? MFVideoFormat_NV12 : MFVideoFormat_RGB32, &types_[current_], out);
    }
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD index, DWORD*, IMFMediaType* type) override {
        if (!is_video(index)) return MF_E_INVALIDSTREAMNUMBER;
        GUID subtype{};
        if (type == nullptr || FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype))) return E_INVALIDARG;
        const GUID& ours = nv12_ ? MFVideoFormat_NV12 : MFVideoFormat_RGB32;
        if (IsEqualGUID(subtype, ours)) return S_OK;
        return IsEqualGUID(subtype, MFVideoFormat_RGB32) ? topo_codec_not_found : MF_E_INVALIDMEDIATYPE;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID format, REFPROPVARIANT position) override {
        if (!IsEqualGUID(format, GUID_NULL) || position.vt != VT_I8) return E_INVALIDARG;
        // The first frame at or after the position.
        const LONGLONG time = position.hVal.QuadPart;
        next_ = static_cast<std::uint32_t>(std::clamp<LONGLONG>((time + second - 1) / second, 0, frames_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadSample(DWORD index, DWORD, DWORD* actual, DWORD* flags, LONGLONG* time,
                                         IMFSample** out) override {
        if (index != MF_SOURCE_READER_ANY_STREAM && !is_video(index)) return MF_E_INVALIDSTREAMNUMBER;
        *out = nullptr;
        *flags = 0;
        *time = 0;
        if (actual != nullptr) *actual = 0;
        if (next_ >= frames_) {
            *flags = MF_SOURCE_READERF_ENDOFSTREAM;
            return S_OK;
        }
        // The decoder's next type comes with its first frame, and stays the current type from then on.
        if (delivered_ > 0 && current_ + 1 < types_.size()) {
            ++current_;
            *flags |= MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED;
        }
        const OutputType& type = types_[current_];
        ComPtr<IMFSample> sample;
        if (HRESULT hr = api_.create_sample(sample.put()); FAILED(hr)) return hr;
        auto* buffer = new FrameBuffer(place(picture_, type, nv12_), type, nv12_, calls, short_row);
        const HRESULT added = sample->AddBuffer(static_cast<IMFMediaBuffer*>(buffer));
        buffer->Release();
        if (FAILED(added)) return added;
        *time = LONGLONG{next_} * second;
        sample->SetSampleTime(*time);
        sample->SetSampleDuration(second);
        ++next_;
        ++delivered_;
        *out = sample.detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Flush(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetServiceForStream(DWORD, REFGUID, REFIID, void** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD index, REFGUID key, PROPVARIANT* value) override {
        if (index != MF_SOURCE_READER_MEDIASOURCE || !IsEqualGUID(key, MF_PD_DURATION)) return MF_E_ATTRIBUTENOTFOUND;
        PropVariantInit(value);
        value->vt = VT_UI8;
        value->uhVal.QuadPart = ULONGLONG{frames_} * second;
        return S_OK;
    }

private:
    static constexpr LONGLONG second = 10'000'000;

    static bool is_video(DWORD index) { return index == 0 || index == MF_SOURCE_READER_FIRST_VIDEO_STREAM; }

    HRESULT make_type(const GUID& subtype, const OutputType* output, IMFMediaType** out) {
        ComPtr<IMFMediaType> type;
        if (HRESULT hr = api_.create_media_type(type.put()); FAILED(hr)) return hr;
        type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
        type->SetGUID(MF_MT_SUBTYPE, subtype);
        if (output != nullptr) {
            if (!(drop_frame_size_after_change && current_ > 0))
                type->SetUINT64(MF_MT_FRAME_SIZE, (UINT64{output->frame_width} << 32) | output->frame_height);
            // A signed stride is stored in a UINT32.
            if (output->default_stride)
                type->SetUINT32(MF_MT_DEFAULT_STRIDE, static_cast<UINT32>(*output->default_stride));
            if (output->aperture)
                type->SetBlob(MF_MT_MINIMUM_DISPLAY_APERTURE, reinterpret_cast<const UINT8*>(&*output->aperture),
                              sizeof(MFVideoArea));
        }
        *out = type.detach();
        return S_OK;
    }

    const MediaFoundationApi& api_;
    bool nv12_;
    PictureBytes picture_;
    std::vector<OutputType> types_;
    std::uint32_t frames_;
    std::uint32_t next_ = 0;
    std::uint32_t delivered_ = 0;
    std::size_t current_ = 0;
};

}  // namespace fake_reader

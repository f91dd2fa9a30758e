/*
 * Records a sink writer's calls in order, turns each media type it is handed into a flat list of
 * comparable attributes, and keeps each written sample alive so a test can read its bytes and time
 * afterwards. AddStream, SetInputMediaType and BeginWriting all go through record, which can make
 * one chosen call fail; WriteSample and Finalize answer results the test sets; the other slots
 * answer E_NOTIMPL. The free helpers read attributes, sample bytes and reference counts from real
 * objects.
 */
#pragma once
// A sink writer that records what it is given, for tests of the MP4 writer and the
// recorder: Wine's MFCreateSinkWriterFromURL refuses every call. It lives on the
// test's stack; its reference count shows what callers still hold.
#include <windows.h>

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/com_ptr.h"
#include "support/fake_com_win.h"

namespace fake_mf {

// One attribute of a media type as the type itself holds it.
struct Attribute {
    // Only VT_CLSID fills guid and only VT_UI4 or VT_UI8 fills value; for any other type both stay
    // zero, so such attributes compare by key and type alone.
    GUID key;
    VARTYPE type;
    GUID guid;            // VT_CLSID
    std::uint64_t value;  // VT_UI4, VT_UI8
    friend bool operator==(const Attribute& a, const Attribute& b) {
        return IsEqualGUID(a.key, b.key) && a.type == b.type && IsEqualGUID(a.guid, b.guid) && a.value == b.value;
    }
};
inline Attribute guid_attr(const GUID& key, const GUID& value) { return {key, VT_CLSID, value, 0}; }
inline Attribute u32_attr(const GUID& key, std::uint32_t value) { return {key, VT_UI4, GUID_NULL, value}; }
// For example, high 1920 and low 1080 give (1920 << 32) | 1080.
inline Attribute u64_attr(const GUID& key, std::uint32_t high, std::uint32_t low) {
    return {key, VT_UI8, GUID_NULL, (std::uint64_t(high) << 32) | low};
}

// Only Data1 of each GUID is printed, so two attributes differing in later GUID fields print alike
// in a failure message.
inline void PrintTo(const Attribute& a, std::ostream* os) {
    *os << "{" << a.key.Data1 << " type " << a.type << " " << a.guid.Data1 << " " << a.value << "}";
}

inline std::vector<Attribute> attributes_of(IMFMediaType* type) {
    std::vector<Attribute> result;
    UINT32 count = 0;
    if (FAILED(type->GetCount(&count))) return result;
    for (UINT32 i = 0; i < count; ++i) {
        GUID key{};
        PROPVARIANT value;
        PropVariantInit(&value);
        // An item that cannot be read is skipped, so the list may be shorter than count.
        if (FAILED(type->GetItemByIndex(i, &key, &value))) continue;
        Attribute a{key, value.vt, GUID_NULL, 0};
        if (value.vt == VT_CLSID) a.guid = *value.puuid;
        if (value.vt == VT_UI4) a.value = value.ulVal;
        if (value.vt == VT_UI8) a.value = value.uhVal.QuadPart;
        // The variant is freed after its value is copied out, as the VT_CLSID case holds a
        // pointer.
        PropVariantClear(&value);
        result.push_back(a);
    }
    return result;
}

// The bytes of a written sample, its buffers joined; empty when they cannot be read.
inline std::vector<std::uint8_t> sample_bytes(IMFSample* sample) {
    ComPtr<IMFMediaBuffer> buffer;
    if (FAILED(sample->ConvertToContiguousBuffer(buffer.put()))) return {};
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(buffer->Lock(&data, nullptr, &length))) return {};
    std::vector<std::uint8_t> bytes(data, data + length);
    buffer->Unlock();
    return bytes;
}

// Adding and then releasing a reference leaves the count unchanged and answers it as it stood
// before.
inline ULONG reference_count(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class FakeSinkWriter final : public TestOwnedFake<IMFSinkWriter> {
public:
    // The writer's call that answers fail_hr, counted from 0 (AddStream, SetInputMediaType, BeginWriting).
    std::size_t fail_call = SIZE_MAX;
    HRESULT fail_hr = E_FAIL;

    std::vector<std::string> calls;
    std::vector<std::vector<Attribute>> types;  // the media type of each AddStream and SetInputMediaType
    struct Written {
        DWORD stream;
        ComPtr<IMFSample> sample;
    };
    std::vector<Written> written;

    HRESULT STDMETHODCALLTYPE AddStream(IMFMediaType* type, DWORD* index) override {
        // A failed AddStream hands out no index and does not advance next_stream_.
        if (HRESULT hr = record("AddStream", type); FAILED(hr)) return hr;
        *index = next_stream_++;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetInputMediaType(DWORD index, IMFMediaType* type, IMFAttributes* parameters) override {
        // The name carries the index and whether parameters came, as in "SetInputMediaType(0,
        // parameters)".
        return record(fmt::format("SetInputMediaType({}{})", index, parameters ? ", parameters" : ""), type);
    }
    HRESULT STDMETHODCALLTYPE BeginWriting() override { return record("BeginWriting", nullptr); }
    HRESULT STDMETHODCALLTYPE WriteSample(DWORD index, IMFSample* sample) override {
        // The extra reference is adopted, so written holds its own reference, and the sample is
        // kept even when write_hr is a failure.
        sample->AddRef();
        written.push_back({index, ComPtr<IMFSample>::adopt(sample)});
        return write_hr;
    }
    HRESULT STDMETHODCALLTYPE SendStreamTick(DWORD, LONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PlaceMarker(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyEndOfSegment(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flush(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Finalize() override {
        calls.push_back("Finalize");
        return finalize_hr;
    }
    HRESULT STDMETHODCALLTYPE GetServiceForStream(DWORD, REFGUID, REFIID, void** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetStatistics(DWORD, MF_SINK_WRITER_STATISTICS*) override { return E_NOTIMPL; }

    HRESULT write_hr = S_OK;
    HRESULT finalize_hr = S_OK;

private:
    HRESULT record(std::string call, IMFMediaType* type) {
        // The index is the count of calls recorded before this one, Finalize included; with
        // fail_call 1, AddStream then SetInputMediaType makes the latter fail, though it is still
        // recorded.
        const bool fails = calls.size() == fail_call;
        calls.push_back(std::move(call));
        if (type != nullptr) types.push_back(attributes_of(type));
        return fails ? fail_hr : S_OK;
    }

    DWORD next_stream_ = 0;
};

}  // namespace fake_mf

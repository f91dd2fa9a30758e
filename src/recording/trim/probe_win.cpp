#include <propvarutil.h>

#include "core/base/dpi_win.h"
#include "core/base/winapi.h"
#include "recording/trim/source_reader_win.h"
#include "recording/trim/thumbnail_plan.h"
#include "recording/trim/trim_win.h"

namespace {

Result<std::int64_t> read_duration(IMFSourceReader* reader) {
    PROPVARIANT value;
    PropVariantInit(&value);
    const HRESULT hr = reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &value);
    if (FAILED(hr)) return fail(hresult_error(hr));
    LONGLONG duration = 0;
    // From the system folder's propsys. A duration of another type than a number
    // counts as unknown.
    using ToInt64Fn = HRESULT(WINAPI*)(REFPROPVARIANT, LONGLONG*);
    static const auto to_int64 = system_function<ToInt64Fn>(L"propsys.dll", "PropVariantToInt64");
    if (to_int64 == nullptr || FAILED(to_int64(value, &duration))) duration = 0;
    PropVariantClear(&value);
    return duration;
}

}  // namespace

Result<RecordingProbe> probe_recording(const MediaFoundationApi& api, const std::u16string& path,
                                       std::uint32_t strip_width, std::uint32_t strip_height) {
    // Already started, or failing in a way the reader reports better.
    (void)mf_startup(api);
    Result<OpenedReader> opened = open_source_reader(api, path, false);
    if (!opened) return fail(opened.error());
    IMFSourceReader* reader = opened->reader.get();

    Result<std::int64_t> duration = read_duration(reader);
    if (!duration) return fail(duration.error());
    Result<ThumbnailPlan> plan = plan_thumbnails(strip_width, strip_height, opened->width, opened->height);
    if (!plan) return fail(plan.error());

    RecordingProbe probe{{}, *duration};
    for (std::uint32_t k = 0; k < plan->count; ++k) {
        PROPVARIANT position;
        PropVariantInit(&position);
        position.vt = VT_I8;
        position.hVal.QuadPart = thumbnail_time(k, plan->count, *duration);
        if (FAILED(reader->SetCurrentPosition(GUID_NULL, position))) break;

        // The first frame after the seek, whatever its time.
        ComPtr<IMFSample> sample;
        bool ended = false;
        while (!sample) {
            DWORD flags = 0;
            LONGLONG time = 0;
            const HRESULT hr =
                reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time, sample.put());
            if (FAILED(hr)) return fail(hresult_error(hr));
            // The decoder may change its output (a padded size, a new stride) at any
            // sample; the flag comes with the first sample of the new type.
            if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
                if (Status s = refresh_video_type(*opened); !s) return fail(s.error());
            }
            if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
                ended = true;
                break;
            }
        }
        if (ended) break;
        Result<std::vector<std::uint8_t>> frame = read_frame(sample.get(), *opened, opened->width, opened->height);
        if (!frame) return fail(frame.error());
        probe.thumbnails.push_back(scale_thumbnail(*frame, opened->width, opened->height, plan->width, strip_height));
    }
    return probe;
}

Result<RecordingProbe> probe_recording(const std::u16string& path, std::uint32_t strip_width,
                                       std::uint32_t strip_height) {
    Result<const MediaFoundationApi*> api = media_foundation();
    if (!api) return fail(api.error());
    return probe_recording(**api, path, strip_width, strip_height);
}

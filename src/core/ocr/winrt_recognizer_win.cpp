/*
 * Implements TextRecognizer over the Windows Runtime through OcrHooks, with each call relying on
 * members left by the one before it. create_engine keeps the engine statics and the engine itself.
 * max_image_dimension reads the statics, and start uses the engine. start writes the picture into
 * a buffer, builds a SoftwareBitmap, begins RecognizeAsync and attaches an OcrCompletion. wait
 * blocks on that handler and keeps the result, line_count reads the result's line list, and line
 * reads one entry of that list together with its word boxes.
 */
#include "core/ocr/winrt_recognizer_win.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/base/winapi.h"
#include "core/ocr/completion_win.h"
#include "core/ocr/hstring_win.h"

namespace {

Status checked(HRESULT hr) {
    if (FAILED(hr)) return fail(hresult_error(hr));
    return {};
}

// A call that succeeded without giving its object.
template <class T>
Status given(HRESULT hr, const ComPtr<T>& object) {
    if (FAILED(hr)) return fail(hresult_error(hr));
    // A call can succeed yet leave its out-parameter null; reporting that as E_POINTER lets
    // callers use the object without checking it.
    if (!object) return fail(hresult_error(E_POINTER));
    return {};
}

template <class T>
Result<ComPtr<T>> factory(const OcrHooks& hooks, std::wstring_view class_name, REFIID iid) {
    Result<void*> made = hooks.activation_factory(class_name, iid);
    if (!made) return fail(made.error());
    // The hook hands over its reference, so it is adopted rather than added to.
    return ComPtr<T>::adopt(static_cast<T*>(*made));
}

// The picture's bytes row by row through a DataWriter (so no single write needs
// more than one row's length), detached as one buffer.
Result<ComPtr<wrt::IBuffer>> pixel_buffer(const OcrHooks& hooks, const RasterImage& image) {
    Result<IInspectable*> instance = hooks.activate_instance(wrt::data_writer_class);
    if (!instance) return fail(instance.error());
    auto owner = ComPtr<IInspectable>::adopt(*instance);
    ComPtr<wrt::IDataWriter> writer;
    if (Status ok = given(owner.query(wrt::iid_data_writer, writer), writer); !ok) return fail(ok.error());
    for (std::uint32_t y = 0; y < image.height; ++y) {
        BYTE* row = const_cast<BYTE*>(image.row(y));  // only read
        // Each write is one stride, so the buffer holds height × stride bytes in row order.
        if (Status ok = checked(writer->WriteBytes(UINT32(image.stride()), row)); !ok) return fail(ok.error());
    }
    ComPtr<wrt::IBuffer> buffer;
    if (Status ok = given(writer->DetachBuffer(buffer.put()), buffer); !ok) return fail(ok.error());
    return buffer;
}

}  // namespace

WinRtRecognizer::WinRtRecognizer(const OcrHooks& hooks) : hooks_(hooks) {}
WinRtRecognizer::~WinRtRecognizer() = default;

Result<bool> WinRtRecognizer::create_engine() {
    auto statics = factory<wrt::IOcrEngineStatics>(hooks_, wrt::ocr_engine_class, wrt::iid_ocr_engine_statics);
    if (!statics) return fail(statics.error());
    // Kept for max_image_dimension, which reads statics_ without checking it, so it relies on
    // create_engine having succeeded first.
    statics_ = std::move(*statics);
    // Success with no engine for the profile languages leaves engine_ null, which is reported as
    // false rather than as an error.
    if (Status ok = checked(statics_->TryCreateFromUserProfileLanguages(engine_.put())); !ok) return fail(ok.error());
    return bool(engine_);
}

std::optional<std::uint32_t> WinRtRecognizer::max_image_dimension() {
    UINT32 limit = 0;
    // A failed read gives nullopt, which ocr_read_plan turns into the 2600 default.
    if (FAILED(statics_->get_MaxImageDimension(&limit))) return std::nullopt;
    return limit;
}

Status WinRtRecognizer::start(const RasterImage& image) {
    // A band's read forgets the one before it.
    lines_.reset();
    // All four are released before any check below, so a failed start leaves nothing of the
    // previous band behind.
    result_.reset();
    completion_.reset();
    operation_.reset();
    // The bitmap's sides are signed 32-bit, a row is written in one 32-bit length.
    constexpr auto int_max = std::uint32_t(std::numeric_limits<INT32>::max());
    // For example, a width of 2^31 fails here instead of turning negative when cast to INT32
    // below.
    if (image.width > int_max || image.height > int_max || image.stride() > std::numeric_limits<UINT32>::max())
        return fail(fmt::format("a {}x{} picture is too large for text recognition", image.width, image.height));
    Result<ComPtr<wrt::IBuffer>> buffer = pixel_buffer(hooks_, image);
    if (!buffer) return fail(buffer.error());
    auto statics =
        factory<wrt::ISoftwareBitmapStatics>(hooks_, wrt::software_bitmap_class, wrt::iid_software_bitmap_statics);
    if (!statics) return fail(statics.error());
    ComPtr<wrt::ISoftwareBitmap> bitmap;
    HRESULT hr = (*statics)->CreateCopyFromBuffer(buffer->get(), wrt::bitmap_pixel_format_rgba8, INT32(image.width),
                                                  INT32(image.height), bitmap.put());
    if (Status ok = given(hr, bitmap); !ok) return ok;

    // RecognizeAsync only starts the work; the result is collected later through the handler
    // attached below.
    if (Status ok = given(engine_->RecognizeAsync(bitmap.get(), operation_.put()), operation_); !ok) return ok;
    Result<ComPtr<OcrCompletion>> completion = OcrCompletion::make();
    if (!completion) return fail(completion.error());
    // completion_ holds its own reference, so wait() can still reach the handler after this method
    // returns.
    completion_ = std::move(*completion);
    // Invoked at once when the operation has completed already.
    return checked(operation_->put_Completed(completion_.get()));
}

Status WinRtRecognizer::wait() {
    // Blocks until Invoke has recorded a final status.
    const wrt::AsyncStatus status = completion_->wait();
    if (status != wrt::AsyncStatus::completed) {
        // Starts from E_ABORT for a cancelled operation or E_FAIL otherwise; a failing error code
        // reported through IAsyncInfo replaces either one.
        HRESULT code = status == wrt::AsyncStatus::canceled ? E_ABORT : E_FAIL;
        ComPtr<wrt::IAsyncInfo> info;
        HRESULT reported = S_OK;
        if (SUCCEEDED(operation_.query(wrt::iid_async_info, info)) && info &&
            SUCCEEDED(info->get_ErrorCode(&reported)) && FAILED(reported))
            code = reported;
        return fail(hresult_error(code));
    }
    // Only a completed operation reaches here, and its result is kept in result_ for line_count.
    return given(operation_->GetResults(result_.put()), result_);
}

Result<std::uint32_t> WinRtRecognizer::line_count() {
    // lines_ is fetched again on each call and kept for line(index), so line relies on line_count
    // having run for the same band.
    if (Status ok = given(result_->get_Lines(lines_.put()), lines_); !ok) return fail(ok.error());
    UINT32 count = 0;
    if (Status ok = checked(lines_->get_Size(&count)); !ok) return fail(ok.error());
    return count;
}

Result<RecognizedLine> WinRtRecognizer::line(std::uint32_t index) {
    ComPtr<wrt::IOcrLine> line;
    if (Status ok = given(lines_->GetAt(index, line.put()), line); !ok) return fail(ok.error());
    HSTRING text = nullptr;
    if (Status ok = checked(line->get_Text(&text)); !ok) return fail(ok.error());
    // Copies the text and deletes the runtime string; a null string gives empty text.
    Result<std::u16string> units = take_hstring(text);
    if (!units) return fail(units.error());

    // The line has no box of its own: its words' boxes make it.
    ComPtr<wrt::IOcrWordList> words;
    if (Status ok = given(line->get_Words(words.put()), words); !ok) return fail(ok.error());
    UINT32 count = 0;
    if (Status ok = checked(words->get_Size(&count)); !ok) return fail(ok.error());
    std::vector<OcrBox> boxes;
    boxes.reserve(count);
    for (UINT32 i = 0; i < count; ++i) {
        ComPtr<wrt::IOcrWord> word;
        if (Status ok = given(words->GetAt(i, word.put()), word); !ok) return fail(ok.error());
        wrt::Rect rect;
        if (Status ok = checked(word->get_BoundingRect(&rect)); !ok) return fail(ok.error());
        // The rects are in the pixels of the picture last started, which is the band, as
        // ocr_band_keeps expects.
        boxes.push_back({rect.x, rect.y, rect.width, rect.height});
    }
    // A line with no words gets no box and is kept by whichever band read it.
    return RecognizedLine{.text = std::move(*units), .box = ocr_line_box(boxes)};
}

Result<std::string> recognize_text(const RasterImage& image, const OcrHooks& hooks) {
    // A fresh recognizer is made for each call, so no engine or result outlives one read.
    WinRtRecognizer recognizer(hooks);
    return recognize_text_with(image, recognizer);
}

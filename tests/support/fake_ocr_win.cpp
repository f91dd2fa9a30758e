/*
 * Fakes the Windows OCR runtime for tests: a FakeOcrWorld owns one fake per runtime object and,
 * through hooks(), hands out its engine statics, bitmap statics and data writer in place of
 * activation. Each method journals a step and answers its script; an object is given with an added
 * reference, or withheld when a test marks the step give_nothing. Data flows from writer to buffer
 * to bitmap: WriteBytes collects bytes, DetachBuffer moves them into the buffer,
 * CreateCopyFromBuffer copies them into bitmap_made, and RecognizeAsync can decode them into lines
 * that GetResults and the line list expose from result_first. put_Completed calls the handler
 * inline or on a thread that join releases and waits for.
 */
#include "support/fake_ocr_win.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/ocr/hstring_win.h"

// Maps an interface id to the name used in QI journal entries by a linear search of a fixed table.
// Any id not in the table journals as "other", so a test scripting a QI of an unlisted id must use
// that word.
std::string ocr_iid_name(REFIID iid) {
    struct Known {
        const IID* iid;
        const char* name;
    };
    static const Known known[] = {
        {&wrt::iid_ocr_engine_statics, "IOcrEngineStatics"},
        {&wrt::iid_ocr_engine, "IOcrEngine"},
        {&wrt::iid_ocr_result, "IOcrResult"},
        {&wrt::iid_ocr_line, "IOcrLine"},
        {&wrt::iid_ocr_word, "IOcrWord"},
        {&wrt::iid_vector_view_ocr_word, "IVectorView<OcrWord>"},
        {&wrt::iid_async_operation_ocr_result, "IAsyncOperation<OcrResult>"},
        {&wrt::iid_vector_view_ocr_line, "IVectorView<OcrLine>"},
        {&wrt::iid_async_operation_completed_handler_ocr_result, "AsyncOperationCompletedHandler<OcrResult>"},
        {&wrt::iid_async_info, "IAsyncInfo"},
        {&wrt::iid_data_writer, "IDataWriter"},
        {&wrt::iid_buffer, "IBuffer"},
        {&wrt::iid_buffer_byte_access, "IBufferByteAccess"},
        {&wrt::iid_software_bitmap, "ISoftwareBitmap"},
        {&wrt::iid_software_bitmap_statics, "ISoftwareBitmapStatics"},
        {&__uuidof(IAgileObject), "IAgileObject"},
        {&__uuidof(IMarshal), "IMarshal"},
    };
    for (const Known& k : known)
        if (*k.iid == iid) return k.name;
    return "other";
}

// Engine statics.

HRESULT FakeOcrStatics::get_MaxImageDimension(UINT32* value) {
    *value = 0;
    // The out value is zeroed before answering, so a scripted failure leaves 0. On success it
    // reports max_dimension, the same limit recognise_bitmap enforces.
    if (HRESULT hr = world_.answer("statics.get_MaxImageDimension"); FAILED(hr)) return hr;
    *value = world_.max_dimension;
    return S_OK;
}

HRESULT FakeOcrStatics::get_AvailableRecognizerLanguages(IInspectable** languages) {
    *languages = nullptr;
    // A slot no step uses still journals its call, so a test can see whether the code under test
    // touched it. The scripted result is ignored and E_NOTIMPL is always returned.
    world_.answer("statics.get_AvailableRecognizerLanguages");
    return E_NOTIMPL;
}

HRESULT FakeOcrStatics::IsLanguageSupported(IInspectable*, boolean* supported) {
    *supported = 0;
    world_.answer("statics.IsLanguageSupported");
    return E_NOTIMPL;
}

HRESULT FakeOcrStatics::TryCreateFromLanguage(IInspectable*, wrt::IOcrEngine** engine) {
    *engine = nullptr;
    world_.answer("statics.TryCreateFromLanguage");
    return E_NOTIMPL;
}

HRESULT FakeOcrStatics::TryCreateFromUserProfileLanguages(wrt::IOcrEngine** engine) {
    *engine = nullptr;
    const std::string step = "statics.TryCreateFromUserProfileLanguages";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // The script is answered first, so a scripted failure wins over give_nothing. give_nothing
    // yields S_OK with a null engine, the case a caller must handle without a failing HRESULT.
    if (world_.gives_nothing(step)) return S_OK;
    // The engine is world-owned, and give_reference adds the caller's reference, so engine.refs()
    // reads 1 until the caller releases it; unbalanced() reports anything left over.
    return give_reference<wrt::IOcrEngine>(&world_.engine, engine);
}

// Only IOcrEngineStatics is answered here; IUnknown and IInspectable are answered earlier in
// FakeUnknown::QueryInterface.
IUnknown* FakeOcrStatics::find_interface(REFIID iid) { return iid == wrt::iid_ocr_engine_statics ? this : nullptr; }

// Engine.

HRESULT FakeOcrEngine::RecognizeAsync(wrt::ISoftwareBitmap* bitmap, wrt::IOcrOperation** operation) {
    *operation = nullptr;
    // Recorded before the script is answered, so even a failing call shows whether the engine got
    // the world's own bitmap or some other ISoftwareBitmap pointer.
    world_.recognised_our_bitmap = bitmap == static_cast<wrt::ISoftwareBitmap*>(&world_.bitmap);
    const std::string step = "engine.RecognizeAsync";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // With read_pixels set, the bitmap's bytes are decoded into line objects now, before any
    // operation is given, so a later GetResults sees lines drawn from the picture. A decode
    // failure becomes RecognizeAsync's answer.
    if (world_.read_pixels)
        if (HRESULT hr = world_.recognise_bitmap(); FAILED(hr)) return hr;
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::IOcrOperation>(&world_.operation, operation);
}

HRESULT FakeOcrEngine::get_RecognizerLanguage(IInspectable** language) {
    *language = nullptr;
    world_.answer("engine.get_RecognizerLanguage");
    return E_NOTIMPL;
}

IUnknown* FakeOcrEngine::find_interface(REFIID iid) { return iid == wrt::iid_ocr_engine ? this : nullptr; }

// Operation.

HRESULT FakeOcrOperation::put_Completed(wrt::IOcrCompletedHandler* handler) {
    {
        // The service calls the handler on its own threads: it must be agile.
        IUnknown* agile = nullptr;
        IUnknown* marshal = nullptr;
        IUnknown* own = nullptr;
        // Each probe that succeeds adds a reference, and the loop below releases it at once, so
        // the check leaves the handler's count as it was. The handler counts as agile only when
        // all three interfaces are found.
        const bool has_agile = SUCCEEDED(handler->QueryInterface(__uuidof(IAgileObject), (void**)&agile));
        const bool has_marshal = SUCCEEDED(handler->QueryInterface(__uuidof(IMarshal), (void**)&marshal));
        const bool has_own =
            SUCCEEDED(handler->QueryInterface(wrt::iid_async_operation_completed_handler_ocr_result, (void**)&own));
        for (IUnknown* held : {agile, marshal, own})
            if (held) held->Release();
        world_.handler_agile = has_agile && has_marshal && has_own;
    }
    // The put is journalled and scripted first; what happens next depends on the completion mode
    // and on that answer.
    const HRESULT hr = world_.answer("operation.put_Completed");
    if (world_.completion == FakeOcrWorld::Completion::Later) {
        // In Later mode the handler runs on a thread. With invoke_after_failed_put it runs even
        // when the put was scripted to fail, which models a callback that arrives after the caller
        // has seen its failure.
        if (SUCCEEDED(hr) || world_.invoke_after_failed_put) world_.complete_later(handler);
    } else if (SUCCEEDED(hr)) {
        // Otherwise the handler runs synchronously, before put_Completed returns, and only when
        // the put succeeded. Its Invoke is journalled as its own step, but that step's scripted
        // answer is ignored.
        world_.answer("operation.Invoke");
        handler->Invoke(this, world_.outcome);
    }
    return hr;
}

HRESULT FakeOcrOperation::get_Completed(wrt::IOcrCompletedHandler** handler) {
    *handler = nullptr;
    world_.answer("operation.get_Completed");
    return E_NOTIMPL;
}

HRESULT FakeOcrOperation::GetResults(wrt::IOcrResult** results) {
    *results = nullptr;
    const std::string step = "operation.GetResults";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // After the step's own script, any outcome other than completed answers error_code and gives
    // no result, so a test sets outcome and error_code together to model a failed or cancelled
    // recognition.
    if (world_.outcome != wrt::AsyncStatus::completed) return world_.error_code;
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::IOcrResult>(&world_.result, results);
}

// The id is always 1; the scripted answer is returned, but the value is set regardless.
HRESULT FakeOcrOperation::get_Id(UINT32* id) {
    *id = 1;
    return world_.answer("operation.get_Id");
}

HRESULT FakeOcrOperation::get_Status(wrt::AsyncStatus* status) {
    *status = world_.outcome;
    return world_.answer("operation.get_Status");
}

HRESULT FakeOcrOperation::get_ErrorCode(HRESULT* code) {
    *code = world_.error_code;
    return world_.answer("operation.get_ErrorCode");
}

// Cancel and Close do nothing but journal; their answer is the script's.
HRESULT FakeOcrOperation::Cancel() { return world_.answer("operation.Cancel"); }
HRESULT FakeOcrOperation::Close() { return world_.answer("operation.Close"); }

IUnknown* FakeOcrOperation::find_interface(REFIID iid) {
    // Each cast picks the matching base, so the pointer returned points at the vtable of the
    // interface asked for.
    if (iid == wrt::iid_async_operation_ocr_result) return static_cast<wrt::IOcrOperation*>(this);
    if (iid == wrt::iid_async_info) return static_cast<wrt::IAsyncInfo*>(this);
    return nullptr;
}

// Result, lines.

HRESULT FakeOcrResult::get_Lines(wrt::IOcrLineList** lines) {
    *lines = nullptr;
    const std::string step = "result.get_Lines";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::IOcrLineList>(&world_.lines, lines);
}

HRESULT FakeOcrResult::get_TextAngle(IInspectable** angle) {
    *angle = nullptr;
    world_.answer("result.get_TextAngle");
    return E_NOTIMPL;
}

HRESULT FakeOcrResult::get_Text(HSTRING* text) {
    *text = nullptr;
    world_.answer("result.get_Text");
    return E_NOTIMPL;
}

IUnknown* FakeOcrResult::find_interface(REFIID iid) { return iid == wrt::iid_ocr_result ? this : nullptr; }

HRESULT FakeOcrLineList::GetAt(UINT32 index, wrt::IOcrLine** item) {
    *item = nullptr;
    // The index is part of the step, so a test can script "lines.GetAt 1" to fail only the second
    // line.
    const std::string step = fmt::format("lines.GetAt {}", index);
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // Only lines added since result_first belong to this result. With 5 line objects and
    // result_first 3, Size is 2, GetAt 1 gives line_objects[4], and GetAt 2 answers e_bounds. The
    // step is answered before the bounds check, so an out-of-range call is still journalled.
    if (index >= world_.line_objects.size() - world_.result_first) return e_bounds;
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::IOcrLine>(world_.line_objects[world_.result_first + index].get(), item);
}

HRESULT FakeOcrLineList::get_Size(UINT32* size) {
    *size = UINT32(world_.line_objects.size() - world_.result_first);
    return world_.answer("lines.get_Size");
}

HRESULT FakeOcrLineList::IndexOf(wrt::IOcrLine*, UINT32* index, boolean* found) {
    *index = 0;
    *found = 0;
    world_.answer("lines.IndexOf");
    return E_NOTIMPL;
}

HRESULT FakeOcrLineList::GetMany(UINT32, UINT32, wrt::IOcrLine**, UINT32* actual) {
    *actual = 0;
    world_.answer("lines.GetMany");
    return E_NOTIMPL;
}

IUnknown* FakeOcrLineList::find_interface(REFIID iid) { return iid == wrt::iid_vector_view_ocr_line ? this : nullptr; }

FakeOcrLine::FakeOcrLine(FakeOcrWorld& world, std::string name, std::u16string text, const std::vector<FakeWord>& made)
    : FakeInspectable(world, name), word_list(world, name + ".words", words), text_(std::move(text)) {
    for (const FakeWord& word : made)
        words.push_back(std::make_unique<FakeOcrWord>(world, fmt::format("{}.word{}", name, words.size() + 1),
                                                      word.text, word.box));
}

HRESULT FakeOcrLine::get_Words(wrt::IOcrWordList** list) {
    *list = nullptr;
    // Steps begin with the line's own name, e.g. "line1.get_Words", so each line can be scripted
    // on its own.
    const std::string step = name() + ".get_Words";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::IOcrWordList>(&word_list, list);
}

HRESULT FakeOcrLine::get_Text(HSTRING* text) {
    *text = nullptr;
    if (HRESULT hr = world_.answer(name() + ".get_Text"); FAILED(hr)) return hr;
    // A new HSTRING is made from the stored UTF-16 text on each call and passed out; if it can't
    // be made, the answer is E_OUTOFMEMORY and the out value stays null.
    Result<HSTRING> made = make_hstring(text_);
    if (!made) return E_OUTOFMEMORY;
    *text = *made;
    return S_OK;
}

IUnknown* FakeOcrLine::find_interface(REFIID iid) { return iid == wrt::iid_ocr_line ? this : nullptr; }

HRESULT FakeOcrWordList::GetAt(UINT32 index, wrt::IOcrWord** item) {
    *item = nullptr;
    const std::string step = fmt::format("{}.GetAt {}", name(), index);
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // Unlike the line list, a word list covers all of its line's words. The step is answered
    // before the bounds check, so an out-of-range GetAt is still journalled.
    if (index >= words_.size()) return e_bounds;
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::IOcrWord>(words_[index].get(), item);
}

HRESULT FakeOcrWordList::get_Size(UINT32* size) {
    *size = UINT32(words_.size());
    return world_.answer(name() + ".get_Size");
}

HRESULT FakeOcrWordList::IndexOf(wrt::IOcrWord*, UINT32* index, boolean* found) {
    *index = 0;
    *found = 0;
    world_.answer(name() + ".IndexOf");
    return E_NOTIMPL;
}

HRESULT FakeOcrWordList::GetMany(UINT32, UINT32, wrt::IOcrWord**, UINT32* actual) {
    *actual = 0;
    world_.answer(name() + ".GetMany");
    return E_NOTIMPL;
}

IUnknown* FakeOcrWordList::find_interface(REFIID iid) { return iid == wrt::iid_vector_view_ocr_word ? this : nullptr; }

HRESULT FakeOcrWord::get_BoundingRect(wrt::Rect* value) {
    *value = {};
    // The box is zeroed first, so a scripted failure hands out an empty rectangle rather than the
    // word's box.
    if (HRESULT hr = world_.answer(name() + ".get_BoundingRect"); FAILED(hr)) return hr;
    *value = box_;
    return S_OK;
}

HRESULT FakeOcrWord::get_Text(HSTRING* text) {
    *text = nullptr;
    if (HRESULT hr = world_.answer(name() + ".get_Text"); FAILED(hr)) return hr;
    Result<HSTRING> made = make_hstring(text_);
    if (!made) return E_OUTOFMEMORY;
    *text = *made;
    return S_OK;
}

IUnknown* FakeOcrWord::find_interface(REFIID iid) { return iid == wrt::iid_ocr_word ? this : nullptr; }

// Buffer and writer.

HRESULT FakeBuffer::get_Capacity(UINT32* value) {
    *value = UINT32(bytes.size());
    // Capacity and Length both report the byte count, so the buffer is always full to its
    // capacity.
    return world_.answer("buffer.get_Capacity");
}

HRESULT FakeBuffer::get_Length(UINT32* value) {
    *value = UINT32(bytes.size());
    return world_.answer("buffer.get_Length");
}

HRESULT FakeBuffer::put_Length(UINT32) {
    // Length can't be changed: the call is journalled and always answers E_NOTIMPL.
    world_.answer("buffer.put_Length");
    return E_NOTIMPL;
}

HRESULT FakeBuffer::Buffer(BYTE** value) {
    *value = bytes.data();
    return world_.answer("buffer.Buffer");
}

IUnknown* FakeBuffer::find_interface(REFIID iid) {
    if (iid == wrt::iid_buffer) return static_cast<wrt::IBuffer*>(this);
    if (iid == wrt::iid_buffer_byte_access) return static_cast<wrt::IBufferByteAccess*>(this);
    return nullptr;
}

// Shared by every writer slot no step uses: it journals "writer.<slot>" and answers E_NOTIMPL,
// whatever that step was scripted to.
HRESULT FakeDataWriter::unused(const char* slot) {
    world_.answer(fmt::format("writer.{}", slot));
    return E_NOTIMPL;
}

HRESULT FakeDataWriter::get_UnstoredBufferLength(UINT32* value) {
    *value = UINT32(pending.size());
    return world_.answer("writer.get_UnstoredBufferLength");
}
HRESULT FakeDataWriter::get_UnicodeEncoding(INT32* value) {
    *value = 0;
    return unused("get_UnicodeEncoding");
}
HRESULT FakeDataWriter::put_UnicodeEncoding(INT32) { return unused("put_UnicodeEncoding"); }
HRESULT FakeDataWriter::get_ByteOrder(INT32* value) {
    *value = 0;
    return unused("get_ByteOrder");
}
HRESULT FakeDataWriter::put_ByteOrder(INT32) { return unused("put_ByteOrder"); }
HRESULT FakeDataWriter::WriteByte(BYTE) { return unused("WriteByte"); }

HRESULT FakeDataWriter::WriteBytes(UINT32 length, BYTE* value) {
    // Only the first call of a run is journalled ("writer.WriteBytes"); all are counted.
    HRESULT hr = write_calls++ == 0 ? world_.answer("writer.WriteBytes") : S_OK;
    // A scripted failure can only reach the first call; later calls always succeed. Bytes collect
    // in pending and reach the buffer only through DetachBuffer.
    if (FAILED(hr)) return hr;
    // The length bytes from value are appended in order; a length of 0 appends nothing.
    pending.insert(pending.end(), value, value + length);
    return S_OK;
}

HRESULT FakeDataWriter::WriteBuffer(wrt::IBuffer*) { return unused("WriteBuffer"); }
HRESULT FakeDataWriter::WriteBufferRange(wrt::IBuffer*, UINT32, UINT32) { return unused("WriteBufferRange"); }
HRESULT FakeDataWriter::WriteBoolean(boolean) { return unused("WriteBoolean"); }
HRESULT FakeDataWriter::WriteGuid(GUID) { return unused("WriteGuid"); }
HRESULT FakeDataWriter::WriteInt16(INT16) { return unused("WriteInt16"); }
HRESULT FakeDataWriter::WriteInt32(INT32) { return unused("WriteInt32"); }
HRESULT FakeDataWriter::WriteInt64(INT64) { return unused("WriteInt64"); }
HRESULT FakeDataWriter::WriteUInt16(UINT16) { return unused("WriteUInt16"); }
HRESULT FakeDataWriter::WriteUInt32(UINT32) { return unused("WriteUInt32"); }
HRESULT FakeDataWriter::WriteUInt64(UINT64) { return unused("WriteUInt64"); }
HRESULT FakeDataWriter::WriteSingle(FLOAT) { return unused("WriteSingle"); }
HRESULT FakeDataWriter::WriteDouble(DOUBLE) { return unused("WriteDouble"); }
HRESULT FakeDataWriter::WriteDateTime(wrt::DateTime) { return unused("WriteDateTime"); }
HRESULT FakeDataWriter::WriteTimeSpan(wrt::Duration100ns) { return unused("WriteTimeSpan"); }
HRESULT FakeDataWriter::WriteString(HSTRING, UINT32* code_units) {
    *code_units = 0;
    return unused("WriteString");
}
HRESULT FakeDataWriter::MeasureString(HSTRING, UINT32* code_units) {
    *code_units = 0;
    return unused("MeasureString");
}
HRESULT FakeDataWriter::StoreAsync(IInspectable** operation) {
    *operation = nullptr;
    return unused("StoreAsync");
}
HRESULT FakeDataWriter::FlushAsync(IInspectable** operation) {
    *operation = nullptr;
    return unused("FlushAsync");
}

HRESULT FakeDataWriter::DetachBuffer(wrt::IBuffer** buffer) {
    *buffer = nullptr;
    const std::string step = "writer.DetachBuffer";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // With give_nothing the bytes stay in pending and the buffer is left as it was.
    if (world_.gives_nothing(step)) return S_OK;
    // The buffer's bytes are replaced, not appended to. pending is cleared after the move so it is
    // known to be empty for the next run of writes.
    world_.buffer.bytes = std::move(pending);
    pending.clear();
    return give_reference<wrt::IBuffer>(&world_.buffer, buffer);
}

HRESULT FakeDataWriter::DetachStream(IInspectable** stream) {
    *stream = nullptr;
    return unused("DetachStream");
}

IUnknown* FakeDataWriter::find_interface(REFIID iid) { return iid == wrt::iid_data_writer ? this : nullptr; }

// Bitmap and its statics.

HRESULT FakeBitmap::unused(const char* slot) {
    // Shared by every bitmap slot: it journals "bitmap.<slot>" and answers E_NOTIMPL. Getters fill
    // their out value with a fixed default first, e.g. rgba8 or 0.
    world_.answer(fmt::format("bitmap.{}", slot));
    return E_NOTIMPL;
}

HRESULT FakeBitmap::get_BitmapPixelFormat(wrt::BitmapPixelFormat* value) {
    *value = wrt::bitmap_pixel_format_rgba8;
    return unused("get_BitmapPixelFormat");
}
HRESULT FakeBitmap::get_BitmapAlphaMode(wrt::BitmapAlphaMode* value) {
    *value = wrt::bitmap_alpha_premultiplied;
    return unused("get_BitmapAlphaMode");
}
HRESULT FakeBitmap::get_PixelWidth(INT32* value) {
    *value = 0;
    return unused("get_PixelWidth");
}
HRESULT FakeBitmap::get_PixelHeight(INT32* value) {
    *value = 0;
    return unused("get_PixelHeight");
}
HRESULT FakeBitmap::get_IsReadOnly(boolean* value) {
    *value = 0;
    return unused("get_IsReadOnly");
}
HRESULT FakeBitmap::put_DpiX(DOUBLE) { return unused("put_DpiX"); }
HRESULT FakeBitmap::get_DpiX(DOUBLE* value) {
    *value = 0;
    return unused("get_DpiX");
}
HRESULT FakeBitmap::put_DpiY(DOUBLE) { return unused("put_DpiY"); }
HRESULT FakeBitmap::get_DpiY(DOUBLE* value) {
    *value = 0;
    return unused("get_DpiY");
}
HRESULT FakeBitmap::LockBuffer(INT32, IInspectable** buffer) {
    *buffer = nullptr;
    return unused("LockBuffer");
}
HRESULT FakeBitmap::CopyTo(wrt::ISoftwareBitmap*) { return unused("CopyTo"); }
HRESULT FakeBitmap::CopyFromBuffer(wrt::IBuffer*) { return unused("CopyFromBuffer"); }
HRESULT FakeBitmap::CopyToBuffer(wrt::IBuffer*) { return unused("CopyToBuffer"); }
HRESULT FakeBitmap::GetReadOnlyView(wrt::ISoftwareBitmap** view) {
    *view = nullptr;
    return unused("GetReadOnlyView");
}

IUnknown* FakeBitmap::find_interface(REFIID iid) { return iid == wrt::iid_software_bitmap ? this : nullptr; }

HRESULT FakeBitmapStatics::unused(const char* slot) {
    // Journals "bitmap_statics.<slot>" and answers E_NOTIMPL for each statics slot other than
    // CreateCopyFromBuffer.
    world_.answer(fmt::format("bitmap_statics.{}", slot));
    return E_NOTIMPL;
}

HRESULT FakeBitmapStatics::Copy(wrt::ISoftwareBitmap*, wrt::ISoftwareBitmap** copy) {
    *copy = nullptr;
    return unused("Copy");
}
HRESULT FakeBitmapStatics::Convert(wrt::ISoftwareBitmap*, wrt::BitmapPixelFormat, wrt::ISoftwareBitmap** converted) {
    *converted = nullptr;
    return unused("Convert");
}
HRESULT FakeBitmapStatics::ConvertWithAlpha(wrt::ISoftwareBitmap*, wrt::BitmapPixelFormat, wrt::BitmapAlphaMode,
                                            wrt::ISoftwareBitmap** converted) {
    *converted = nullptr;
    return unused("ConvertWithAlpha");
}

HRESULT FakeBitmapStatics::CreateCopyFromBuffer(wrt::IBuffer* source, wrt::BitmapPixelFormat format, INT32 width,
                                                INT32 height, wrt::ISoftwareBitmap** bitmap) {
    *bitmap = nullptr;
    const std::string step = "bitmap_statics.CreateCopyFromBuffer";
    if (HRESULT hr = world_.answer(step); FAILED(hr)) return hr;
    // Read the bytes as the platform does: through IBufferByteAccess, up to Length.
    FakeOcrWorld::BitmapArguments made{format, width, height, {}};
    wrt::IBufferByteAccess* access = nullptr;
    // A buffer that doesn't answer IBufferByteAccess is refused with E_INVALIDARG, and nothing is
    // recorded for the call.
    if (FAILED(source->QueryInterface(wrt::iid_buffer_byte_access, (void**)&access))) return E_INVALIDARG;
    UINT32 length = 0;
    BYTE* bytes = nullptr;
    // Buffer is asked for only if Length succeeded. The access reference is released on both paths
    // before the result is checked, so a failure leaves no reference behind.
    HRESULT read = source->get_Length(&length);
    if (SUCCEEDED(read)) read = access->Buffer(&bytes);
    access->Release();
    if (FAILED(read)) return read;
    // Exactly Length bytes are copied, so the recorded pixels are the world's own copy and don't
    // change if the buffer does.
    made.bytes.assign(bytes, bytes + length);
    // bitmap_made keeps only the latest call's arguments, which recognise_bitmap reads, while
    // bitmap_sizes keeps every call's size in order. Both are recorded even when the step gives
    // nothing.
    world_.bitmap_made = std::move(made);
    world_.bitmap_sizes.emplace_back(width, height);
    if (world_.gives_nothing(step)) return S_OK;
    return give_reference<wrt::ISoftwareBitmap>(&world_.bitmap, bitmap);
}

HRESULT FakeBitmapStatics::CreateCopyWithAlphaFromBuffer(wrt::IBuffer*, wrt::BitmapPixelFormat, INT32, INT32,
                                                         wrt::BitmapAlphaMode, wrt::ISoftwareBitmap** bitmap) {
    *bitmap = nullptr;
    return unused("CreateCopyWithAlphaFromBuffer");
}
HRESULT FakeBitmapStatics::CreateCopyFromSurfaceAsync(IInspectable*, IInspectable** operation) {
    *operation = nullptr;
    return unused("CreateCopyFromSurfaceAsync");
}
HRESULT FakeBitmapStatics::CreateCopyWithAlphaFromSurfaceAsync(IInspectable*, wrt::BitmapAlphaMode,
                                                               IInspectable** operation) {
    *operation = nullptr;
    return unused("CreateCopyWithAlphaFromSurfaceAsync");
}

IUnknown* FakeBitmapStatics::find_interface(REFIID iid) {
    return iid == wrt::iid_software_bitmap_statics ? this : nullptr;
}

// World.

FakeOcrWorld::FakeOcrWorld() = default;
// Joining here wakes and waits for any completion thread, which touches this world's members, so
// that thread never outlives the fakes it calls.
FakeOcrWorld::~FakeOcrWorld() { join(); }

OcrHooks FakeOcrWorld::hooks() {
    // The hooks capture this, so the world must outlive every use of them. Each hands out a
    // world-owned statics or writer with one added reference for the caller.
    return OcrHooks{
        .activation_factory = [this](std::wstring_view class_name, REFIID iid) -> Result<void*> {
            if (class_name == wrt::ocr_engine_class) {
                if (HRESULT hr = answer("activate OcrEngine"); FAILED(hr)) return fail(hresult_error(hr));
                // The activation step is answered before the id is checked, so a wrong iid is
                // journalled as "activate OcrEngine" and then answers E_NOINTERFACE.
                if (iid != wrt::iid_ocr_engine_statics) return fail(hresult_error(E_NOINTERFACE));
                statics.AddRef();
                return static_cast<void*>(static_cast<wrt::IOcrEngineStatics*>(&statics));
            }
            if (class_name == wrt::software_bitmap_class) {
                if (HRESULT hr = answer("activate SoftwareBitmap"); FAILED(hr)) return fail(hresult_error(hr));
                if (iid != wrt::iid_software_bitmap_statics) return fail(hresult_error(E_NOINTERFACE));
                bitmap_statics.AddRef();
                return static_cast<void*>(static_cast<wrt::ISoftwareBitmapStatics*>(&bitmap_statics));
            }
            // Any other class is journalled as "activate other" and answers REGDB_E_CLASSNOTREG
            // whatever that step was scripted to; only the class's own steps can fail by script.
            answer("activate other");
            return fail(hresult_error(REGDB_E_CLASSNOTREG));
        },
        .activate_instance = [this](std::wstring_view class_name) -> Result<IInspectable*> {
            // Only the data writer class can be instantiated; every other class is journalled as
            // "activate other" and refused.
            if (class_name != wrt::data_writer_class) {
                answer("activate other");
                return fail(hresult_error(REGDB_E_CLASSNOTREG));
            }
            if (HRESULT hr = answer("activate DataWriter"); FAILED(hr)) return fail(hresult_error(hr));
            writer.AddRef();
            return static_cast<IInspectable*>(static_cast<wrt::IDataWriter*>(&writer));
        },
    };
}

// Lines are named "line1", "line2" and so on by their position among all line objects added, not
// within the current result, so names keep rising across results.
void FakeOcrWorld::add_line(std::u16string text, const std::vector<FakeWord>& words) {
    line_objects.push_back(
        std::make_unique<FakeOcrLine>(*this, fmt::format("line{}", line_objects.size() + 1), std::move(text), words));
}

void FakeOcrWorld::set_lines(const std::vector<std::u16string>& texts) {
    // Earlier line objects stay, so unbalanced() still checks them, but they are hidden from the
    // line list, which starts at result_first.
    result_first = line_objects.size();
    for (const std::u16string& text : texts) {
        // Rows 20 pixels apart, words 10 pixels wide per unit and 8 apart.
        const float y = float(line_objects.size() - result_first) * 20;
        std::vector<FakeWord> words;
        float x = 0;
        std::size_t start = 0;
        // The loop runs while start <= size, so text after the last space is taken. For "ab cde",
        // "ab" gets the box {0, y, 20, 16}, x moves to 28, and "cde" gets {28, y, 30, 16}. Empty
        // runs from leading, trailing or repeated spaces add no word and leave x alone.
        while (start <= text.size()) {
            std::size_t end = text.find(u' ', start);
            if (end == std::u16string::npos) end = text.size();
            if (end > start) {
                const float width = float(end - start) * 10;
                words.push_back({text.substr(start, end - start), {x, y, width, 16}});
                x += width + 8;
            }
            start = end + 1;
        }
        add_line(text, words);
    }
}

namespace {

// The line number of an ink pixel, or -1 for paper.
long ink_at(const std::uint8_t* pixel) {
    // An ink pixel has 0x40 in byte 2 and 0xFF in byte 3. Bytes 0 and 1 give its line number, low
    // byte first: bytes {3, 1, 0x40, 0xFF} read as 3 | 1 << 8 = 259.
    if (pixel[2] != 0x40 || pixel[3] != 0xFF) return -1;
    return long(pixel[0]) | long(pixel[1]) << 8;
}

}  // namespace

HRESULT FakeOcrWorld::recognise_bitmap() {
    // With no earlier CreateCopyFromBuffer there is nothing to read. A non-positive size, a side
    // over max_dimension, or a byte count other than width * height * 4 also answers E_INVALIDARG,
    // before any line is made.
    if (!bitmap_made) return E_INVALIDARG;
    const BitmapArguments& made = *bitmap_made;
    if (made.width <= 0 || made.height <= 0 || UINT32(made.width) > max_dimension ||
        UINT32(made.height) > max_dimension)
        return E_INVALIDARG;
    const auto width = std::size_t(made.width);
    const auto height = std::size_t(made.height);
    if (made.bytes.size() != width * height * 4) return E_INVALIDARG;
    // Pixels are stored row by row at 4 bytes each, so pixel (x, y) starts at byte (y * width + x)
    // * 4.
    const auto pixel = [&](std::size_t x, std::size_t y) { return made.bytes.data() + (y * width + x) * 4; };
    // A row takes the number of its leftmost ink pixel, or -1 when it has none; other numbers
    // further right in the row play no part in the banding.
    const auto row_ink = [&](std::size_t y) {
        for (std::size_t x = 0; x < width; ++x)
            if (long n = ink_at(pixel(x, y)); n >= 0) return n;
        return -1L;
    };

    // result_first is moved before decoding, so a picture with no lines gives an empty result
    // rather than the previous one.
    result_first = line_objects.size();
    std::size_t y = 0;
    while (y < height) {
        const long n = row_ink(y);
        std::size_t end = y + 1;
        while (end < height && row_ink(end) == n) ++end;
        // Only inked bands at least min_line_height rows tall become lines; a band of paper, or
        // one too thin, is skipped whole.
        if (n >= 0 && end - y >= min_line_height) {
            // The line's columns, then its words: runs parted by 6 or more blank columns.
            std::vector<bool> inked(width, false);
            // A column counts as inked if any row of the band has this line's number there; pixels
            // of other numbers are ignored.
            for (std::size_t r = y; r < end; ++r)
                for (std::size_t x = 0; x < width; ++x)
                    if (ink_at(pixel(x, r)) == n) inked[x] = true;
            std::vector<FakeWord> words;
            std::size_t x = 0;
            while (x < width) {
                if (!inked[x]) {
                    ++x;
                    continue;
                }
                std::size_t last = x;
                // A word grows while another inked column lies within 6 of its last one. Inked
                // columns 0-3 and 10-12 split into two words, since the probe stops at 9 without
                // ink; ink at 9 would join them, as the gap of 5 blank columns is too short.
                for (std::size_t probe = x; probe < width && probe <= last + 6; ++probe)
                    if (inked[probe]) last = probe;
                // "line", then the number, then "w3", "w4", ... for any further run.
                const std::size_t index = words.size();
                const std::string word = index == 0   ? std::string("line")
                                         : index == 1 ? std::to_string(n)
                                                      : fmt::format("w{}", index + 1);
                const std::u16string text = utf8_to_utf16_lossy(word);
                // The box spans the run's columns and the band's rows: its left edge is x, its top
                // is the band's first row, its width is last + 1 - x, and its height is the band's
                // height.
                words.push_back({text, {float(x), float(y), float(last + 1 - x), float(end - y)}});
                x = last + 1;
            }
            std::u16string text;
            // The line's text is its words joined by single spaces; an inked band always has at
            // least one inked column, so it yields at least one word.
            for (const FakeWord& word : words) text += (text.empty() ? u"" : u" ") + word.text;
            add_line(text, words);
        }
        // The next band starts at the first row whose number differs.
        y = end;
    }
    return S_OK;
}

std::vector<std::string> FakeOcrWorld::unbalanced() const {
    std::vector<std::string> out;
    // Each fake is listed when its count isn't back at 0 or went below it, covering every line
    // object ever made, its word list and its words, not only those of the latest result.
    add_unbalanced(out, statics, engine, operation, result, lines, writer, buffer, bitmap_statics, bitmap);
    for (const auto& line : line_objects) {
        add_unbalanced(out, *line, line->word_list);
        for (const auto& word : line->words) add_unbalanced(out, *word);
    }
    return out;
}

void FakeOcrWorld::join() {
    {
        // go_ is set under the mutex and waiters are woken after it, so a thread waiting after a
        // failed put sees it and runs on. The thread is then joined; a second call finds it not
        // joinable and only sets go_ again.
        std::lock_guard lock(mutex_);
        go_ = true;
    }
    go_changed_.notify_all();
    if (later_.joinable()) later_.join();
}

HRESULT FakeOcrWorld::answer_query(const std::string& name, REFIID iid) {
    // QI entries read like "line1.QI IOcrLine"; the step is the entry itself, so a test scripts a
    // QI failure by that exact text.
    return answer(name + ".QI " + ocr_iid_name(iid));
}

void FakeOcrWorld::complete_later(wrt::IOcrCompletedHandler* handler) {
    // The handler gets its own reference before the thread starts, since the caller may release
    // its reference once put_Completed returns; the thread gives it back after Invoke.
    handler->AddRef();
    // The flag is copied now, so a later change to invoke_after_failed_put doesn't change what
    // this thread waits for.
    const bool after_failure = invoke_after_failed_put;
    later_ = std::thread([this, handler, after_failure] {
        if (after_failure) {
            // Only once the test has seen the caller return.
            std::unique_lock lock(mutex_);
            // The wait ends only when join sets go_, so the test decides when the late callback
            // runs.
            go_changed_.wait(lock, [this] { return go_; });
        } else {
            // Long enough for the caller to be waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        answer("operation.Invoke (thread)");
        // The handler is invoked off the calling thread with the world's operation and outcome, as
        // the platform calls a completion handler.
        handler->Invoke(&operation, outcome);
        // The count Release returns is kept, so a test can check what references the handler still
        // holds once its callback is done.
        handler_refs_after_invoke = handler->Release();
    });
}

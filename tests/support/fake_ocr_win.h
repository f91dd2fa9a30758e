#pragma once
// Fake Windows.Media.Ocr objects for tests of the recogniser's platform steps:
// engine statics, engine, operation (with IAsyncInfo), result, line list, lines,
// their word lists and words, the SoftwareBitmap statics and bitmap, and the
// DataWriter with its buffer (IBufferByteAccess included), written through our
// own declarations with override on every slot. They share the declarations' slot
// order, so they cannot catch a slot out of place.
//
// A FakeOcrWorld owns one of each, journals the calls in order (each entry is
// also the name of its step for fail_step), counts references, and gives the
// OcrHooks that hand them out. The operation completes at once, inside
// put_Completed, or later from a thread of its own.
//
// Its engine gives the lines a test sets, or, with read_pixels, reads them from
// the bitmap it is handed (see ink_colour): then it refuses (E_INVALIDARG) a
// bitmap with a side over MaxImageDimension, the largest the platform's engine
// supports, and a line too low for it to read is not found.
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ocr/ocr_hooks_win.h"
#include "platform/winrt_ocr.h"
#include "support/fake_com_win.h"

class FakeOcrWorld;

// The ink of line n in a picture the engine reads with read_pixels: R and G the
// low and high bytes of n, B 0x40, opaque. Anything else is paper.
inline std::array<std::uint8_t, 4> ink_colour(std::uint32_t n) {
    return {std::uint8_t(n & 0xFF), std::uint8_t((n >> 8) & 0xFF), 0x40, 0xFF};
}

// Runtime errors the MinGW headers do not name.
inline constexpr HRESULT e_bounds = HRESULT(0x8000000B);
inline constexpr HRESULT e_illegal_method_call = HRESULT(0x8000000E);

// The name of a known interface id in the journal ("IDataWriter", "IAsyncInfo",
// ...), or "other".
std::string ocr_iid_name(REFIID iid);

// The base of the text-recognition world's fakes, all of them runtime objects.
template <class... Interfaces>
using OcrFake = FakeInspectable<FakeOcrWorld, Interfaces...>;

class FakeOcrStatics final : public OcrFake<wrt::IOcrEngineStatics> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) override;
    HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IInspectable** languages) override;
    HRESULT STDMETHODCALLTYPE IsLanguageSupported(IInspectable* language, boolean* supported) override;
    HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(IInspectable* language, wrt::IOcrEngine** engine) override;
    HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(wrt::IOcrEngine** engine) override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeOcrEngine final : public OcrFake<wrt::IOcrEngine> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE RecognizeAsync(wrt::ISoftwareBitmap* bitmap, wrt::IOcrOperation** operation) override;
    HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(IInspectable** language) override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeOcrOperation final : public OcrFake<wrt::IOcrOperation, wrt::IAsyncInfo> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE put_Completed(wrt::IOcrCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE get_Completed(wrt::IOcrCompletedHandler** handler) override;
    HRESULT STDMETHODCALLTYPE GetResults(wrt::IOcrResult** results) override;
    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override;
    HRESULT STDMETHODCALLTYPE get_Status(wrt::AsyncStatus* status) override;
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override;
    HRESULT STDMETHODCALLTYPE Cancel() override;
    HRESULT STDMETHODCALLTYPE Close() override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeOcrWord final : public OcrFake<wrt::IOcrWord> {
public:
    FakeOcrWord(FakeOcrWorld& world, std::string name, std::u16string text, wrt::Rect box)
        : FakeInspectable(world, std::move(name)), text_(std::move(text)), box_(box) {}
    HRESULT STDMETHODCALLTYPE get_BoundingRect(wrt::Rect* value) override;
    HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) override;

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    std::u16string text_;
    wrt::Rect box_;
};

class FakeOcrWordList final : public OcrFake<wrt::IOcrWordList> {
public:
    FakeOcrWordList(FakeOcrWorld& world, std::string name, const std::vector<std::unique_ptr<FakeOcrWord>>& words)
        : FakeInspectable(world, std::move(name)), words_(words) {}
    HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, wrt::IOcrWord** item) override;
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override;
    HRESULT STDMETHODCALLTYPE IndexOf(wrt::IOcrWord* value, UINT32* index, boolean* found) override;
    HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, wrt::IOcrWord** items, UINT32* actual) override;

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    const std::vector<std::unique_ptr<FakeOcrWord>>& words_;
};

// A word of a fake line: its text and box in the bitmap's pixels.
struct FakeWord {
    std::u16string text;
    wrt::Rect box;
};

// A line named "lineN" whose words are "lineN.word1", ... in the list "lineN.words".
class FakeOcrLine final : public OcrFake<wrt::IOcrLine> {
public:
    FakeOcrLine(FakeOcrWorld& world, std::string name, std::u16string text, const std::vector<FakeWord>& words);
    HRESULT STDMETHODCALLTYPE get_Words(wrt::IOcrWordList** words) override;
    HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) override;

    std::vector<std::unique_ptr<FakeOcrWord>> words;
    FakeOcrWordList word_list;

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    std::u16string text_;
};

class FakeOcrLineList final : public OcrFake<wrt::IOcrLineList> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, wrt::IOcrLine** item) override;
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override;
    HRESULT STDMETHODCALLTYPE IndexOf(wrt::IOcrLine* value, UINT32* index, boolean* found) override;
    HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, wrt::IOcrLine** items, UINT32* actual) override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeOcrResult final : public OcrFake<wrt::IOcrResult> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE get_Lines(wrt::IOcrLineList** lines) override;
    HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** angle) override;
    HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) override;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeBuffer final : public OcrFake<wrt::IBuffer, wrt::IBufferByteAccess> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE get_Capacity(UINT32* value) override;
    HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) override;
    HRESULT STDMETHODCALLTYPE put_Length(UINT32 value) override;
    HRESULT STDMETHODCALLTYPE Buffer(BYTE** value) override;

    std::vector<std::uint8_t> bytes;

protected:
    IUnknown* find_interface(REFIID iid) override;
};

class FakeDataWriter final : public OcrFake<wrt::IDataWriter> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE get_UnstoredBufferLength(UINT32* value) override;
    HRESULT STDMETHODCALLTYPE get_UnicodeEncoding(INT32* value) override;
    HRESULT STDMETHODCALLTYPE put_UnicodeEncoding(INT32 value) override;
    HRESULT STDMETHODCALLTYPE get_ByteOrder(INT32* value) override;
    HRESULT STDMETHODCALLTYPE put_ByteOrder(INT32 value) override;
    HRESULT STDMETHODCALLTYPE WriteByte(BYTE value) override;
    HRESULT STDMETHODCALLTYPE WriteBytes(UINT32 length, BYTE* value) override;
    HRESULT STDMETHODCALLTYPE WriteBuffer(wrt::IBuffer* buffer) override;
    HRESULT STDMETHODCALLTYPE WriteBufferRange(wrt::IBuffer* buffer, UINT32 start, UINT32 count) override;
    HRESULT STDMETHODCALLTYPE WriteBoolean(boolean value) override;
    HRESULT STDMETHODCALLTYPE WriteGuid(GUID value) override;
    HRESULT STDMETHODCALLTYPE WriteInt16(INT16 value) override;
    HRESULT STDMETHODCALLTYPE WriteInt32(INT32 value) override;
    HRESULT STDMETHODCALLTYPE WriteInt64(INT64 value) override;
    HRESULT STDMETHODCALLTYPE WriteUInt16(UINT16 value) override;
    HRESULT STDMETHODCALLTYPE WriteUInt32(UINT32 value) override;
    HRESULT STDMETHODCALLTYPE WriteUInt64(UINT64 value) override;
    HRESULT STDMETHODCALLTYPE WriteSingle(FLOAT value) override;
    HRESULT STDMETHODCALLTYPE WriteDouble(DOUBLE value) override;
    HRESULT STDMETHODCALLTYPE WriteDateTime(wrt::DateTime value) override;
    HRESULT STDMETHODCALLTYPE WriteTimeSpan(wrt::Duration100ns value) override;
    HRESULT STDMETHODCALLTYPE WriteString(HSTRING value, UINT32* code_units) override;
    HRESULT STDMETHODCALLTYPE MeasureString(HSTRING value, UINT32* code_units) override;
    HRESULT STDMETHODCALLTYPE StoreAsync(IInspectable** operation) override;
    HRESULT STDMETHODCALLTYPE FlushAsync(IInspectable** operation) override;
    HRESULT STDMETHODCALLTYPE DetachBuffer(wrt::IBuffer** buffer) override;
    HRESULT STDMETHODCALLTYPE DetachStream(IInspectable** stream) override;

    // The bytes written since the last detach.
    std::vector<std::uint8_t> pending;
    std::atomic<int> write_calls{0};

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    HRESULT unused(const char* slot);
};

class FakeBitmap final : public OcrFake<wrt::ISoftwareBitmap> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE get_BitmapPixelFormat(wrt::BitmapPixelFormat* value) override;
    HRESULT STDMETHODCALLTYPE get_BitmapAlphaMode(wrt::BitmapAlphaMode* value) override;
    HRESULT STDMETHODCALLTYPE get_PixelWidth(INT32* value) override;
    HRESULT STDMETHODCALLTYPE get_PixelHeight(INT32* value) override;
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(boolean* value) override;
    HRESULT STDMETHODCALLTYPE put_DpiX(DOUBLE value) override;
    HRESULT STDMETHODCALLTYPE get_DpiX(DOUBLE* value) override;
    HRESULT STDMETHODCALLTYPE put_DpiY(DOUBLE value) override;
    HRESULT STDMETHODCALLTYPE get_DpiY(DOUBLE* value) override;
    HRESULT STDMETHODCALLTYPE LockBuffer(INT32 mode, IInspectable** buffer) override;
    HRESULT STDMETHODCALLTYPE CopyTo(wrt::ISoftwareBitmap* bitmap) override;
    HRESULT STDMETHODCALLTYPE CopyFromBuffer(wrt::IBuffer* buffer) override;
    HRESULT STDMETHODCALLTYPE CopyToBuffer(wrt::IBuffer* buffer) override;
    HRESULT STDMETHODCALLTYPE GetReadOnlyView(wrt::ISoftwareBitmap** view) override;

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    HRESULT unused(const char* slot);
};

class FakeBitmapStatics final : public OcrFake<wrt::ISoftwareBitmapStatics> {
public:
    using FakeInspectable::FakeInspectable;
    HRESULT STDMETHODCALLTYPE Copy(wrt::ISoftwareBitmap* source, wrt::ISoftwareBitmap** copy) override;
    HRESULT STDMETHODCALLTYPE Convert(wrt::ISoftwareBitmap* source, wrt::BitmapPixelFormat format,
                                      wrt::ISoftwareBitmap** converted) override;
    HRESULT STDMETHODCALLTYPE ConvertWithAlpha(wrt::ISoftwareBitmap* source, wrt::BitmapPixelFormat format,
                                               wrt::BitmapAlphaMode alpha, wrt::ISoftwareBitmap** converted) override;
    HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(wrt::IBuffer* source, wrt::BitmapPixelFormat format, INT32 width,
                                                   INT32 height, wrt::ISoftwareBitmap** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(wrt::IBuffer* source, wrt::BitmapPixelFormat format,
                                                            INT32 width, INT32 height, wrt::BitmapAlphaMode alpha,
                                                            wrt::ISoftwareBitmap** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateCopyFromSurfaceAsync(IInspectable* surface, IInspectable** operation) override;
    HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromSurfaceAsync(IInspectable* surface, wrt::BitmapAlphaMode alpha,
                                                                  IInspectable** operation) override;

protected:
    IUnknown* find_interface(REFIID iid) override;

private:
    HRESULT unused(const char* slot);
};

class FakeOcrWorld : public FakeJournal {
public:
    FakeOcrWorld();
    // Joins the thread of a later completion.
    ~FakeOcrWorld();
    FakeOcrWorld(const FakeOcrWorld&) = delete;
    FakeOcrWorld& operator=(const FakeOcrWorld&) = delete;

    // Activation of OcrEngine as IOcrEngineStatics and of SoftwareBitmap as
    // ISoftwareBitmapStatics (journalled "activate OcrEngine", "activate
    // SoftwareBitmap"), and instances of DataWriter ("activate DataWriter"); another
    // id answers E_NOINTERFACE, another class REGDB_E_CLASSNOTREG.
    OcrHooks hooks();

    // Steps (for fail_step and give_nothing) are the journal's entries:
    // "statics.TryCreateFromUserProfileLanguages", "writer.QI IDataWriter",
    // "writer.WriteBytes", "lines.GetAt 1", "line2.get_Text", ...
    // The lines the result holds, named line1, line2, ...; each word of a line (its
    // text split at spaces) gets a box of its own on the line's row.
    void set_lines(const std::vector<std::u16string>& texts);

    // The engine reads its lines from the bitmap's pixels instead: a line is a run
    // of at least min_line_height rows whose first ink pixel has one line's colour
    // (ink_colour), its words the runs of that colour along the rows, parted by
    // gaps of at least 6 columns. Word boxes are those runs, cut at the bitmap's
    // edges; a line's text is "line {n}" with its number n. Lines are given top to
    // bottom, as the platform gives them in reading order.
    bool read_pixels = false;
    std::uint32_t min_line_height = 10;

    enum class Completion { AtOnce, Later };
    Completion completion = Completion::AtOnce;
    // Later completions also happen when put_Completed fails (a late Invoke), and
    // then only once join() is called.
    bool invoke_after_failed_put = false;
    // How the operation ends; error_code is what IAsyncInfo reports.
    wrt::AsyncStatus outcome = wrt::AsyncStatus::completed;
    HRESULT error_code = S_OK;
    UINT32 max_dimension = 2600;

    // "name: n" for every fake whose count is not back at its start.
    std::vector<std::string> unbalanced() const;
    // Lets a late Invoke go, and waits for a later completion's thread.
    void join();

    // Recorded arguments.
    struct BitmapArguments {
        wrt::BitmapPixelFormat format{};
        INT32 width = 0;
        INT32 height = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::optional<BitmapArguments> bitmap_made;
    // The size of every bitmap made, in order.
    std::vector<std::pair<INT32, INT32>> bitmap_sizes;
    bool recognised_our_bitmap = false;
    // The handler answered IAgileObject, IMarshal and its own id.
    bool handler_agile = false;
    // What the handler's Release answered when the later completion let go of it.
    std::optional<ULONG> handler_refs_after_invoke;

    FakeOcrStatics statics{*this, "statics"};
    FakeOcrEngine engine{*this, "engine"};
    FakeOcrOperation operation{*this, "operation"};
    FakeOcrResult result{*this, "result"};
    FakeOcrLineList lines{*this, "lines"};
    FakeDataWriter writer{*this, "writer"};
    FakeBuffer buffer{*this, "buffer"};
    FakeBitmapStatics bitmap_statics{*this, "bitmap_statics"};
    FakeBitmap bitmap{*this, "bitmap"};
    // Every line made, so that each one's count is checked at the end; the result
    // holds the last recognition's, from result_first on.
    std::vector<std::unique_ptr<FakeOcrLine>> line_objects;
    std::size_t result_first = 0;

    // Used by the fakes. QueryInterface journals "name.QI Interface".
    HRESULT answer_query(const std::string& name, REFIID iid);
    void complete_later(wrt::IOcrCompletedHandler* handler);
    // A recognition of the bitmap last made; a failure is RecognizeAsync's answer.
    HRESULT recognise_bitmap();
    void add_line(std::u16string text, const std::vector<FakeWord>& words);

private:
    std::mutex mutex_;
    bool go_ = false;
    std::condition_variable go_changed_;
    std::thread later_;
};

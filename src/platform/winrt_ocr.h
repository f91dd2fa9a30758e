#pragma once
// Windows.Media.Ocr (_win.cpp only), as the MinGW headers lack it. Each slot is a
// pure virtual in the platform's order; slots the program never calls are typed
// opaquely (languages, the text angle).
#include <windows.h>

#include <hstring.h>
#include <inspectable.h>

#include "platform/winrt_async.h"
#include "platform/winrt_imaging.h"

namespace wrt {

// The engine class has statics only.
inline constexpr wchar_t ocr_engine_class[] = L"Windows.Media.Ocr.OcrEngine";

// Windows.Foundation.Rect: X and Y of the top-left corner, then the size.
struct Rect {
    FLOAT x = 0;
    FLOAT y = 0;
    FLOAT width = 0;
    FLOAT height = 0;
};
static_assert(sizeof(Rect) == 16);

struct IOcrWord : IInspectable {
    // In the recognised bitmap's pixels, from its top-left corner.
    virtual HRESULT STDMETHODCALLTYPE get_BoundingRect(Rect* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};
inline constexpr IID iid_ocr_word = {0x3c2a477a, 0x5cd9, 0x3525, {0xba, 0x2a, 0x23, 0xd1, 0xe0, 0xa6, 0x8a, 0x1d}};

using IOcrWordList = IVectorView<IOcrWord*>;

struct IOcrLine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Words(IOcrWordList** words) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};
inline constexpr IID iid_ocr_line = {0x0043a16f, 0xe31f, 0x3a24, {0x89, 0x9c, 0xd4, 0x44, 0xbd, 0x08, 0x81, 0x24}};

using IOcrLineList = IVectorView<IOcrLine*>;

struct IOcrResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Lines(IOcrLineList** lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** angle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};
inline constexpr IID iid_ocr_result = {0x9bd235b2, 0x175b, 0x3d6a, {0x92, 0xe2, 0x38, 0x8c, 0x20, 0x6e, 0x2f, 0x63}};

using IOcrOperation = IAsyncOperation<IOcrResult*>;
using IOcrCompletedHandler = IAsyncOperationCompletedHandler<IOcrResult*>;

struct IOcrEngine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(ISoftwareBitmap* bitmap, IOcrOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(IInspectable** language) = 0;
};
inline constexpr IID iid_ocr_engine = {0x5a14bc41, 0x5b76, 0x3140, {0xb6, 0x80, 0x88, 0x25, 0x56, 0x26, 0x83, 0xac}};

struct IOcrEngineStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IInspectable** languages) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(IInspectable* language, boolean* supported) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(IInspectable* language, IOcrEngine** engine) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** engine) = 0;
};
inline constexpr IID iid_ocr_engine_statics = {
    0x5bffa85a, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xd4, 0x28, 0xa8}};

}  // namespace wrt

#pragma once
// The parameterized Windows Runtime interfaces of Windows.Foundation that the
// program calls (_win.cpp only): IAsyncOperation<T>, its completion handler and
// IVectorView<T>. MinGW's templates are not ABI-compatible (GetResults with one
// indirection too many, a wrong IVectorView<HSTRING> id), so they are declared
// here, each slot a pure virtual in the platform's order. T is the ABI type of
// the element (an interface pointer for a runtime class).
//
// A parameterized interface has no id of its own: each instantiation's id is
// computed from its type signature by scripts/winrt_iids.py, which prints the
// constants below and checks this file against itself (a native test).
#include <windows.h>

#include <inspectable.h>

namespace wrt {

// Windows.Foundation.AsyncStatus. MinGW's asyncinfo.h declares it unscoped at
// global scope, where its Error would hide the program's Error: declared here
// with IAsyncInfo instead.
enum class AsyncStatus : INT32 { started = 0, completed = 1, canceled = 2, error = 3 };

// Windows.Foundation.IAsyncInfo, which every operation also answers.
struct IAsyncInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
inline constexpr IID iid_async_info = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

template <class T>
struct IAsyncOperation;

// AsyncOperationCompletedHandler<T>: called once, on any thread, when the
// operation completes, fails or is cancelled.
template <class T>
struct IAsyncOperationCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperation<T>* operation, AsyncStatus status) = 0;
};

// Windows.Foundation.IAsyncOperation<T>.
// get before put does not hold here: put_Completed comes first.
template <class T>
struct IAsyncOperation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IAsyncOperationCompletedHandler<T>* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IAsyncOperationCompletedHandler<T>** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(T* results) = 0;
};

// Windows.Foundation.Collections.IVectorView<T>.
template <class T>
struct IVectorView : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE IndexOf(T value, UINT32* index, boolean* found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, T* items, UINT32* actual) = 0;
};

// As scripts/winrt_iids.py prints them, line for line (its check compares the text).
// clang-format off
// c7d7118e-ae36-59c0-ac76-7badee711c8b: pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};rc(Windows.Media.Ocr.OcrResult;{9bd235b2-175b-3d6a-92e2-388c206e2f63}))
inline constexpr IID iid_async_operation_ocr_result = {0xc7d7118e, 0xae36, 0x59c0, {0xac, 0x76, 0x7b, 0xad, 0xee, 0x71, 0x1c, 0x8b}};

// 989c1371-444a-5e7e-b197-9eaaf9d2829a: pinterface({fcdcf02c-e5d8-4478-915a-4d90b74b83a5};rc(Windows.Media.Ocr.OcrResult;{9bd235b2-175b-3d6a-92e2-388c206e2f63}))
inline constexpr IID iid_async_operation_completed_handler_ocr_result = {0x989c1371, 0x444a, 0x5e7e, {0xb1, 0x97, 0x9e, 0xaa, 0xf9, 0xd2, 0x82, 0x9a}};

// 60c76eac-8875-5ddb-a19b-65a3936279ea: pinterface({bbe1fa4c-b0e3-4583-baef-1f1b2e483e56};rc(Windows.Media.Ocr.OcrLine;{0043a16f-e31f-3a24-899c-d444bd088124}))
inline constexpr IID iid_vector_view_ocr_line = {0x60c76eac, 0x8875, 0x5ddb, {0xa1, 0x9b, 0x65, 0xa3, 0x93, 0x62, 0x79, 0xea}};

// 805a60c7-df4f-527c-86b2-e29e439a83d2: pinterface({bbe1fa4c-b0e3-4583-baef-1f1b2e483e56};rc(Windows.Media.Ocr.OcrWord;{3c2a477a-5cd9-3525-ba2a-23d1e0a68a1d}))
inline constexpr IID iid_vector_view_ocr_word = {0x805a60c7, 0xdf4f, 0x527c, {0x86, 0xb2, 0xe2, 0x9e, 0x43, 0x9a, 0x83, 0xd2}};

// clang-format on
}  // namespace wrt

/*
 * Implements a COM completion handler for one recognition operation. make() builds it with one
 * reference, a manual-reset event and a free-threaded marshaler aggregated over it. The service
 * calls Invoke on one of its own threads: Invoke stores the status and signals the event. wait()
 * blocks on that event and then returns the stored status. The reference count is atomic, and the
 * object deletes itself when the count reaches zero.
 */
#include "core/ocr/completion_win.h"

#include "core/base/winapi.h"

Result<ComPtr<OcrCompletion>> OcrCompletion::make() {
    auto handler = ComPtr<OcrCompletion>::adopt(new OcrCompletion());
    // Manual reset: wait() may be asked more than once.
    handler->done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // On either failure the handler's ComPtr drops the only reference, and the destructor then
    // frees only what was made.
    if (handler->done_ == nullptr) return fail(last_win32_error());
    HRESULT hr =
        CoCreateFreeThreadedMarshaler(static_cast<wrt::IOcrCompletedHandler*>(handler.get()), &handler->marshaler_);
    if (FAILED(hr)) return fail(hresult_error(hr));
    return handler;
}

OcrCompletion::~OcrCompletion() {
    if (marshaler_ != nullptr) marshaler_->Release();
    if (done_ != nullptr) CloseHandle(done_);
}

HRESULT OcrCompletion::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == wrt::iid_async_operation_completed_handler_ocr_result) {
        *out = static_cast<wrt::IOcrCompletedHandler*>(this);
    } else if (iid == __uuidof(IAgileObject)) {
        *out = static_cast<IAgileObject*>(this);
    } else if (iid == __uuidof(IMarshal)) {
        // The marshaler's QueryInterface adds the reference itself on success, so the AddRef below
        // is skipped for IMarshal.
        return marshaler_->QueryInterface(iid, out);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG OcrCompletion::AddRef() { return ++refs_; }

ULONG OcrCompletion::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT OcrCompletion::Invoke(wrt::IOcrOperation*, wrt::AsyncStatus status) {
    // The status is stored before the event is set, so a wait() released by the event reads this
    // call's status.
    status_ = status;
    SetEvent(done_);
    return S_OK;
}

wrt::AsyncStatus OcrCompletion::wait() const {
    WaitForSingleObject(done_, INFINITE);
    return status_;
}

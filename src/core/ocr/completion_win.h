#pragma once
// The completion handler that recognize_text waits on (_win.cpp only). The
// service calls it on one of its own threads, so it is agile (IAgileObject and
// the free-threaded marshaler: never marshalled back to the waiting STA thread,
// which pumps nothing and would deadlock), counts its references atomically and
// owns its event: an Invoke that comes after the waiter has gone only signals an
// event nobody waits on.
#include <windows.h>

#include <atomic>

#include "core/base/error.h"
#include "platform/com_ptr.h"
#include "platform/winrt_ocr.h"

class OcrCompletion final : public wrt::IOcrCompletedHandler, public IAgileObject {
public:
    // A handler holding one reference for the caller; the error of the event or of
    // the marshaler when either cannot be made.
    static Result<ComPtr<OcrCompletion>> make();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Invoke(wrt::IOcrOperation* operation, wrt::AsyncStatus status) override;

    // Blocks without a time limit until Invoke has run, then its status.
    wrt::AsyncStatus wait() const;

private:
    OcrCompletion() = default;
    ~OcrCompletion();
    std::atomic<ULONG> refs_{1};
    std::atomic<wrt::AsyncStatus> status_{wrt::AsyncStatus::started};
    HANDLE done_ = nullptr;
    IUnknown* marshaler_ = nullptr;
};

#include "recording/audio/endpoint_notices_win.h"

#include <atomic>
#include <cwchar>
#include <mutex>
#include <string>
#include <utility>

#include "platform/com_ptr.h"
#include "platform/thread_apartment_win.h"

namespace {

// The notification client: reference counted, deleted by its last Release. The
// enumerator does not count its own use of it (the documentation says so), so the
// watch below holds a reference until the client is unregistered.
class DefaultChangeClient final : public IMMNotificationClient {
public:
    explicit DefaultChangeClient(EDataFlow flow) : flow_(flow) {}
    DefaultChangeClient(const DefaultChangeClient&) = delete;
    DefaultChangeClient& operator=(const DefaultChangeClient&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(IMMNotificationClient)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IMMNotificationClient*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR id) override {
        if (flow != flow_ || role != eConsole) return S_OK;
        // Never waits: while the capture thread is just setting the open device the
        // notice counts as a change. A needless reopen of the same device costs a
        // few milliseconds of sound; a missed change would cost the rest of it.
        std::unique_lock lock(open_mutex_, std::try_to_lock);
        if (lock.owns_lock() && names_open_device(id)) return S_OK;
        changed_.store(true);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

    bool take_change() { return changed_.exchange(false); }
    void set_open_device(std::wstring id) {
        std::lock_guard lock(open_mutex_);
        open_id_ = std::move(id);
    }

private:
    ~DefaultChangeClient() = default;

    // Under open_mutex_. A null id (no device left) names "no device open".
    bool names_open_device(LPCWSTR id) const {
        if (id == nullptr) return open_id_.empty();
        return !open_id_.empty() && std::wcscmp(id, open_id_.c_str()) == 0;
    }

    std::atomic<ULONG> refs_{1};
    const EDataFlow flow_;
    std::atomic<bool> changed_{false};
    std::mutex open_mutex_;
    std::wstring open_id_;
};

class EndpointWatch final : public DefaultDeviceNotices {
public:
    explicit EndpointWatch(EDataFlow flow)
        : client_(ComPtr<DefaultChangeClient>::adopt(new DefaultChangeClient(flow))) {}
    EndpointWatch(const EndpointWatch&) = delete;
    EndpointWatch& operator=(const EndpointWatch&) = delete;
    ~EndpointWatch() override {
        if (registered_) enumerator_->UnregisterEndpointNotificationCallback(client_.get());
        // Only now, with the enumerator done with it, may the client go.
        client_.reset();
        enumerator_.reset();
    }

    bool take_change() override { return client_->take_change(); }
    void set_open_device(std::wstring id) override { client_->set_open_device(std::move(id)); }

    ThreadApartment apartment_;  // first: left last
    ComPtr<IMMDeviceEnumerator> enumerator_;
    ComPtr<DefaultChangeClient> client_;
    bool registered_ = false;
};

}  // namespace

std::unique_ptr<DefaultDeviceNotices> watch_default_device(AudioSource source, const EnumeratorFactory& factory) {
    auto watch = std::make_unique<EndpointWatch>(EDataFlow(std::uint8_t(source)));
    if (FAILED(factory(watch->enumerator_.put())) || !watch->enumerator_) {
        watch->enumerator_.reset();
        return watch;
    }
    watch->registered_ = SUCCEEDED(watch->enumerator_->RegisterEndpointNotificationCallback(watch->client_.get()));
    return watch;
}

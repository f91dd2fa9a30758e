#pragma once
// ComPtr: the one owner of a reference-counted COM or Windows Runtime interface
// (_win.cpp only). Copying takes a new reference, destruction releases it.
#include <unknwn.h>

#include <utility>

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
        if (ptr_ != nullptr) ptr_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller already holds.
    static ComPtr adopt(T* raw) {
        ComPtr result;
        result.ptr_ = raw;
        return result;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    void reset() {
        if (ptr_ != nullptr) std::exchange(ptr_, nullptr)->Release();
    }
    // Releases what is held and gives the slot to a call that returns a new reference.
    T** put() {
        reset();
        return &ptr_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(ptr_, nullptr); }

    // QueryInterface for another interface; the HRESULT of the call.
    template <class U>
    HRESULT query(REFIID iid, ComPtr<U>& out) const {
        if (ptr_ == nullptr) return E_POINTER;
        return ptr_->QueryInterface(iid, out.put_void());
    }

private:
    T* ptr_ = nullptr;
};

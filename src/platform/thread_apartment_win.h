#pragma once
// The calling thread's membership of the multithreaded COM apartment, left when
// the owner goes (_win.cpp only). Entering nests: each owner that entered leaves
// once.
#include <objbase.h>

class ThreadApartment {
public:
    ThreadApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ThreadApartment(const ThreadApartment&) = delete;
    ThreadApartment& operator=(const ThreadApartment&) = delete;
    ~ThreadApartment() {
        if (entered_) CoUninitialize();
    }

private:
    bool entered_;
};

#pragma once
// What the system says about the default endpoint while a capture runs. The
// platform side registers for the endpoint notifications for the capture's life;
// tests script them. Read and set by the audio capture thread only; the system's
// notification threads reach the implementation through a flag of its own.
#include <string>

class DefaultDeviceNotices {
public:
    virtual ~DefaultDeviceNotices() = default;
    // True once after the default endpoint of the source's data flow for the
    // console role became another device than the open one, or none is left; the
    // call clears it.
    virtual bool take_change() = 0;
    // The endpoint id of the device now open (its GetId), or empty when none is:
    // from now on a notice that names this device as the default is no change.
    virtual void set_open_device(std::wstring id) = 0;
};

// For a capture without notifications: the default never changes.
class NoDefaultDeviceNotices final : public DefaultDeviceNotices {
public:
    bool take_change() override { return false; }
    void set_open_device(std::wstring) override {}
};

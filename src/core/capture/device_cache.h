#pragma once
// One slot per thread holding the thread's capture device, filled on the first
// successful request and released when the thread ends, or earlier when the
// device is found lost. Generic over the device type so tests drive it with a
// fake factory; Tag keeps their slots apart.
#include <functional>
#include <optional>

#include "core/base/error.h"

template <class Device, class Tag = Device>
std::optional<Device>& thread_device_slot() {
    thread_local std::optional<Device> slot;
    return slot;
}

// Copies of Device are new references to the cached one. A failed creation is
// returned and not kept, so the next request tries again.
template <class Device, class Tag = Device>
Result<Device> thread_cached_device(const std::function<Result<Device>()>& create) {
    std::optional<Device>& slot = thread_device_slot<Device, Tag>();
    if (slot) return *slot;
    Result<Device> made = create();
    if (made) slot = *made;
    return made;
}

// Empties the calling thread's slot (a removed or reset device), so the next
// request creates a new device. References handed out earlier stay valid.
template <class Device, class Tag = Device>
void drop_thread_cached_device() {
    thread_device_slot<Device, Tag>().reset();
}

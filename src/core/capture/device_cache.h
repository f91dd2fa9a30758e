#pragma once
// One slot per thread holding the thread's capture device, filled on the first
// successful request and released when the thread ends. Generic over the device
// type so tests drive it with a fake factory; Tag keeps their slots apart.
#include <functional>
#include <optional>

#include "core/base/error.h"

// Copies of Device are new references to the cached one. A failed creation is
// returned and not kept, so the next request tries again.
template <class Device, class Tag = Device>
Result<Device> thread_cached_device(const std::function<Result<Device>()>& create) {
    thread_local std::optional<Device> slot;
    if (slot) return *slot;
    Result<Device> made = create();
    if (made) slot = *made;
    return made;
}

/*
 * Keeps one process-wide record of the held hotkeys and a single listener in a function-local
 * static cell guarded by a mutex. Reads copy the record under the lock. Publishing stores a new
 * record and, only when it differs, calls the listener after the lock is released.
 * publish_printscreen_held is built on publishing and changes only the PrtScn flag.
 */
#include "shell/printscreen/held.h"

#include <mutex>
#include <utility>

namespace {

struct HeldCell {
    std::mutex mutex;
    HeldHotkeys held;
    std::function<void(const HeldHotkeys&)> listener;
};

HeldCell& cell() {
    static HeldCell instance;
    return instance;
}

}  // namespace

HeldHotkeys held_hotkeys() {
    std::lock_guard lock(cell().mutex);
    return cell().held;
}

void publish_held_hotkeys(HeldHotkeys held) {
    std::function<void(const HeldHotkeys&)> listener;
    {
        std::lock_guard lock(cell().mutex);
        // An unchanged record returns early, so the listener is not called for repeats.
        if (cell().held == held) return;
        cell().held = held;
        listener = cell().listener;
    }
    // Outside the lock: the listener may read the record again.
    if (listener) listener(held);
}

void publish_printscreen_held(bool held) {
    // This is a read followed by a separate publish, so only the printscreen flag differs from
    // what was read.
    HeldHotkeys now = held_hotkeys();
    now.printscreen = held;
    publish_held_hotkeys(now);
}

void listen_to_held_hotkeys(std::function<void(const HeldHotkeys&)> listener) {
    std::lock_guard lock(cell().mutex);
    cell().listener = std::move(listener);
}

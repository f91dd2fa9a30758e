#include "core/compose/scratch.h"

#include <mutex>
#include <vector>

namespace {

struct Store {
    std::mutex mutex;
    std::vector<std::unique_ptr<MatteScratch>> idle;  // guarded by mutex
};

// Never destroyed: a detached auto-copy worker may still give a set back while the
// process ends.
Store& store() {
    static Store* instance = new Store;
    return *instance;
}

std::size_t idle_bytes(const Store& s) {
    std::size_t total = 0;
    for (const auto& set : s.idle) total += set->capacity_bytes();
    return total;
}

}  // namespace

MatteScratchLease::MatteScratchLease(std::size_t canvas_pixels) {
    Store& s = store();
    {
        std::lock_guard lock(s.mutex);
        std::size_t best = s.idle.size();
        std::size_t best_gap = 0;
        for (std::size_t i = 0; i < s.idle.size(); ++i) {
            const std::size_t served = s.idle[i]->canvas_pixels;
            const std::size_t gap = served > canvas_pixels ? served - canvas_pixels : canvas_pixels - served;
            if (best == s.idle.size() || gap < best_gap) best = i, best_gap = gap;
        }
        // A small composition (a preview) leaves a large set to the large ones: a
        // new small set costs little, a large one taken away costs a large one anew.
        if (best < s.idle.size() && s.idle[best]->canvas_pixels / 4 > canvas_pixels) best = s.idle.size();
        if (best < s.idle.size()) {
            set_ = std::move(s.idle[best]);
            s.idle.erase(s.idle.begin() + std::ptrdiff_t(best));
        }
    }
    if (!set_) set_ = std::make_unique<MatteScratch>();
    set_->canvas_pixels = canvas_pixels;
}

MatteScratchLease::~MatteScratchLease() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (idle_bytes(s) + set_->capacity_bytes() <= matte_scratch_keep_bytes) s.idle.push_back(std::move(set_));
    // Otherwise set_ frees its storage here.
}

std::size_t matte_scratch_kept_bytes() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return idle_bytes(s);
}

void release_matte_scratch() {
    std::vector<std::unique_ptr<MatteScratch>> freed;
    Store& s = store();
    {
        std::lock_guard lock(s.mutex);
        freed.swap(s.idle);
    }
}

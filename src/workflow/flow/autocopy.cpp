#include "workflow/flow/autocopy.h"

#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "core/base/utf.h"
#include "core/compose/compose.h"

namespace {

// The live-worker count, shared by every flow of the process.
struct WorkerCount {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t live = 0;
};

// Never destroyed: a worker may still be finishing while the process ends.
WorkerCount& worker_count() {
    static WorkerCount* count = new WorkerCount;
    return *count;
}

void worker_started() {
    WorkerCount& count = worker_count();
    std::lock_guard lock(count.mutex);
    ++count.live;
}

void worker_finished() {
    WorkerCount& count = worker_count();
    std::lock_guard lock(count.mutex);
    --count.live;
    count.changed.notify_all();
}

}  // namespace

Result<RasterImage> compose_capture(const RasterImage& image, const MatteStyle& style, std::uint32_t export_scale) {
    return compose_matte(image, style, 0.1f, 0, export_scale);
}

TakenAutoCopy settle_auto_copy(AutoCopyState& state) {
    std::lock_guard lock(state.mutex);
    state.cancelled = true;
    TakenAutoCopy taken{std::exchange(state.saved_path, std::nullopt), state.copied};
    state.copied = false;
    return taken;
}

void auto_copy_worker(AutoCopyJob job, const AutoCopyPorts& ports) {
    // Composing takes the longest; a choice made meanwhile must not wait for it.
    Result<RasterImage> composed = ports.compose(job.image, job.style, job.export_scale);

    std::lock_guard lock(job.state->mutex);
    if (job.state->cancelled || !composed) return;
    // The file is named for the moment before the encoding, as a save that encodes
    // itself would be.
    const LocalTime time = ports.capture_time();
    Result<std::vector<std::uint8_t>> png = ports.encode_png(*composed);
    if (!png) return;
    Result<std::u16string> path = ports.save_png(*png, job.style.name, job.folder, time);
    if (!path) return;
    Result<bool> copied = ports.copy_if_current(job.clipboard_generation, *composed, *png, *path);
    ports.print_line(fmt::format("auto-copy [{}]: {}", job.style.name, utf16_to_utf8_lossy(*path)));
    job.state->saved_path = std::move(*path);
    job.state->copied = copied.has_value() && *copied;
}

Status start_auto_copy(AutoCopyJob job, AutoCopyPorts ports) {
    job.clipboard_generation = ports.take_clipboard_generation();
    // Counted before the thread exists, so an exit right after this call waits for it.
    worker_started();
    try {
        std::thread([job = std::move(job), ports = std::move(ports)]() mutable {
            auto_copy_worker(std::move(job), ports);
            worker_finished();
        }).detach();
    } catch (const std::system_error& e) {
        worker_finished();
        return fail(make_error("start auto-copy worker", make_error(e.what())));
    }
    return {};
}

std::size_t live_auto_copy_workers() {
    WorkerCount& count = worker_count();
    std::lock_guard lock(count.mutex);
    return count.live;
}

bool wait_for_auto_copy_workers(std::chrono::milliseconds limit) {
    WorkerCount& count = worker_count();
    std::unique_lock lock(count.mutex);
    return count.changed.wait_for(lock, limit, [&] { return count.live == 0; });
}

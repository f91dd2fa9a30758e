#include "workflow/flow/autocopy.h"

#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "core/base/session_end.h"
#include "core/base/utf.h"
#include "core/compose/compose.h"
#include "workflow/flow/failed_save.h"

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
    // A user's session that ends waits for the workers too, within its deadline:
    // otherwise the system would end the process with a PNG half written.
    static const std::uint64_t session_end_wait =
        process_session_end().add({{}, [] { return live_auto_copy_workers() == 0; }});
    (void)session_end_wait;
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

// The memory of the last composition given back; never destroyed (a worker may
// still give one back while the process ends).
struct KeptCanvas {
    std::mutex mutex;
    std::vector<std::uint8_t> pixels;  // guarded by mutex
};

KeptCanvas& kept_canvas() {
    static KeptCanvas* kept = new KeptCanvas;
    return *kept;
}

Result<RasterImage> compose_capture(const RasterImage& image, const MatteStyle& style, std::uint32_t export_scale) {
    // The None style returns a copy of the capture and needs no canvas.
    if (style.fill.is_none()) return compose_matte(image, style, 0.1f, 0, export_scale);
    std::vector<std::uint8_t> storage;
    {
        KeptCanvas& kept = kept_canvas();
        std::lock_guard lock(kept.mutex);
        storage.swap(kept.pixels);
    }
    return compose_matte_reusing(std::move(storage), image, style, 0.1f, 0, export_scale);
}

void recycle_capture_canvas(RasterImage picture) {
    if (picture.pixels.capacity() > kept_canvas_limit) return;
    KeptCanvas& kept = kept_canvas();
    std::lock_guard lock(kept.mutex);
    // Two workers at once: the larger memory stays.
    if (picture.pixels.capacity() > kept.pixels.capacity()) kept.pixels.swap(picture.pixels);
}

std::size_t kept_canvas_bytes() {
    KeptCanvas& kept = kept_canvas();
    std::lock_guard lock(kept.mutex);
    return kept.pixels.capacity();
}

TakenAutoCopy settle_auto_copy(AutoCopyState& state) {
    std::lock_guard lock(state.mutex);
    state.cancelled = true;
    TakenAutoCopy taken{std::exchange(state.saved_path, std::nullopt), state.copied};
    state.copied = false;
    return taken;
}

namespace {

// Steps 2 to 5 of the worker, under the state's lock.
void save_and_copy(AutoCopyJob& job, const AutoCopyPorts& ports, const RasterImage& composed) {
    AutoCopyState& state = *job.state;
    std::lock_guard lock(state.mutex);
    if (state.cancelled) return;
    // The file is named for the moment before the encoding, as a save that encodes
    // itself would be.
    const LocalTime time = ports.capture_time();
    Result<std::vector<std::uint8_t>> png = ports.encode_png(composed);
    // Without the PNG bytes there is neither a file nor a clipboard copy to make.
    if (!png) {
        state.failure = failed_save_error(job.folder, std::move(png).error().context("write png"), std::nullopt);
        return;
    }
    Result<std::u16string> path = ports.save_png(*png, job.style.name, job.folder, time);
    // A save that failed still gives the picture to the clipboard: the frozen screen
    // is gone, so the clipboard is all the user has left of it.
    const std::optional<std::u16string> file = path ? std::optional(*path) : std::nullopt;
    Result<bool> copied = ports.copy_if_current(job.clipboard_generation, composed, *png, file);
    state.copied = copied.has_value() && *copied;
    if (!path) {
        // A copy skipped for a newer clipboard write goes unmentioned: whoever made
        // that write knows what the clipboard holds.
        std::optional<Status> copy;
        if (!copied) {
            copy = fail(std::move(copied).error());
        } else if (*copied) {
            copy = Status();
        }
        state.failure = failed_save_error(job.folder, std::move(path).error(), copy);
        return;
    }
    ports.print_line(fmt::format("auto-copy [{}]: {}", job.style.name, utf16_to_utf8_lossy(*path)));
    state.saved_path = std::move(*path);
    if (!copied) state.failure = as_later_step(std::move(copied).error().context("clipboard failed"));
}

void end_auto_copy(AutoCopyState& state, std::optional<Error> failure) {
    std::lock_guard lock(state.mutex);
    if (failure && !state.cancelled) state.failure = std::move(failure);
    state.ended = true;
    state.ended_signal.notify_all();
}

}  // namespace

void auto_copy_worker(AutoCopyJob job, const AutoCopyPorts& ports) {
    // Composing takes the longest; a choice made meanwhile must not wait for it.
    Result<RasterImage> composed = ports.compose(job.image, job.style, job.export_scale);
    if (!composed) {
        end_auto_copy(*job.state, failed_save_error(job.folder, std::move(composed).error(), std::nullopt));
        return;
    }
    save_and_copy(job, ports, *composed);
    end_auto_copy(*job.state, std::nullopt);
    // The clipboard and the file hold their own copies: the next capture's
    // composition reuses this memory.
    recycle_capture_canvas(std::move(*composed));
}

AutoCopyEnd wait_for_auto_copy_end(AutoCopyState& state, std::chrono::milliseconds limit) {
    std::unique_lock lock(state.mutex);
    AutoCopyEnd end;
    end.ended = state.ended_signal.wait_for(lock, limit, [&] { return state.ended; });
    end.saved = state.saved_path.has_value();
    end.copied = state.copied;
    if (end.ended) end.failure = std::exchange(state.failure, std::nullopt);
    return end;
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

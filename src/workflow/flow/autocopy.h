#pragma once
// The auto-copy worker: while the picker is open, a detached thread composes the
// capture on the last used style at full size, saves it as a PNG file and puts it
// on the clipboard, so that keeping that style costs nothing. The flow calls it off
// or takes over its file through the shared AutoCopyState; when the user leaves the
// auto-copy standing, the flow waits there for the worker to end and reports what
// failed in it.
//
// The worker holds the state's lock across its save and copy, and a save waits up
// to 2 s for a file that another program holds (retrying_replace) and a copy up to
// 1 s for a clipboard that another program holds: a choice made meanwhile waits as
// long.
//
// The process must not end while a worker writes: every worker is counted from
// before its thread starts until it has finished, and every exit path waits for
// the count to reach zero (wait_for_auto_copy_workers).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/output/output.h"
#include "core/styles/styles.h"

// Shared by the flow and its worker; one mutex guards every field. The worker holds
// it across its save, clipboard copy and line on standard error, so the flow sees
// either a finished auto-copy or none at all.
struct AutoCopyState {
    std::mutex mutex;
    // Signalled once the worker has ended.
    std::condition_variable ended_signal;
    // The file the worker saved; none until then, and none again once the flow took it.
    std::optional<std::u16string> saved_path;
    // Whether the composition went onto the clipboard: with the file drop when it was
    // saved, without it when the save failed. A failed or skipped copy leaves the file
    // but not the clipboard, and the flow must not reuse it as copied.
    bool copied = false;
    // Set once by the flow when a choice settles the auto-copy; never cleared.
    bool cancelled = false;
    // Set once by the worker when it has finished, whatever it did.
    bool ended = false;
    // What went wrong in the worker, for the flow to report when the user leaves the
    // auto-copy standing (the picker dismissed, a pin, the editor closed).
    std::optional<Error> failure;
};

// Everything one worker needs, owned by its thread.
struct AutoCopyJob {
    RasterImage image;
    std::u16string folder;
    MatteStyle style;
    std::shared_ptr<AutoCopyState> state;
    std::uint32_t export_scale = 1;
    // The clipboard generation taken for this job before its thread started; the
    // worker copies only while no newer clipboard write has been made.
    std::uint64_t clipboard_generation = 0;
};

// The services the worker uses; the Windows side fills in the real ones.
struct AutoCopyPorts {
    // The full-size composition (padding 0.1, free aspect, the export upscale).
    std::function<Result<RasterImage>(const RasterImage& image, const MatteStyle& style, std::uint32_t export_scale)>
        compose;
    std::function<Result<std::vector<std::uint8_t>>(const RasterImage& image)> encode_png;
    // The local time for the file's name, taken before encoding.
    std::function<LocalTime()> capture_time;
    // Writes the PNG bytes as a capture file named for the style and time; the file's
    // full path.
    std::function<Result<std::u16string>(std::span<const std::uint8_t> png, std::string_view style_name,
                                         const std::u16string& folder, const LocalTime& time)>
        save_png;
    // Copies image, PNG and, with a saved file, its file drop only while generation is
    // still the latest: true when copied, false when skipped.
    std::function<Result<bool>(std::uint64_t generation, const RasterImage& image, std::span<const std::uint8_t> png,
                               const std::optional<std::u16string>& path)>
        copy_if_current;
    std::function<std::uint64_t()> take_clipboard_generation;
    std::function<void(std::string_view line)> print_line;
};

// The full-size composition of a capture that is saved and copied: padding 0.1,
// free aspect, the export upscale. Its canvas is made in the memory of the last
// picture given back with recycle_capture_canvas, when there is one.
Result<RasterImage> compose_capture(const RasterImage& image, const MatteStyle& style, std::uint32_t export_scale);
// Keeps a composed picture's memory for the next compose_capture: one picture at
// most, of at most kept_canvas_limit bytes; anything else is freed. The worker gives
// its composition back once it has saved and copied it.
void recycle_capture_canvas(RasterImage picture);
inline constexpr std::size_t kept_canvas_limit = std::size_t(96) << 20;
// The bytes kept now.
std::size_t kept_canvas_bytes();

// What the flow takes out of the state when it settles the auto-copy.
struct TakenAutoCopy {
    std::optional<std::u16string> path;
    bool copied = false;
};

// Under the lock: sets cancelled and takes the saved path out (leaving none). When
// the worker is saving at that moment this waits until it has finished.
TakenAutoCopy settle_auto_copy(AutoCopyState& state);

// What a worker left, as the flow finds it once it has waited for the worker.
struct AutoCopyEnd {
    // False when the worker was still at work when the wait ran out.
    bool ended = false;
    bool saved = false;
    bool copied = false;
    // Taken out of the state, so that it is reported once.
    std::optional<Error> failure;
};

// Blocks until the worker has ended or the limit has passed.
AutoCopyEnd wait_for_auto_copy_end(AutoCopyState& state, std::chrono::milliseconds limit);

// The worker's body: compose outside the lock; then under the lock, unless
// cancelled, take the time, encode, save, copy and print "auto-copy [{}]: {}" and
// record the path. The copy does not depend on the file: a failed save still puts
// the picture on the clipboard, without a file drop. Every failure is recorded in
// the state for the flow (failed_save_error for a picture not saved, "clipboard
// failed" for one saved but not copied); the worker itself reports nothing. It marks
// the state ended last.
void auto_copy_worker(AutoCopyJob job, const AutoCopyPorts& ports);

// Takes the job's clipboard generation, counts the worker as live and starts its
// detached thread. Fails only when no thread can be started.
Status start_auto_copy(AutoCopyJob job, AutoCopyPorts ports);

// Workers started and not yet finished.
std::size_t live_auto_copy_workers();
// Blocks until no worker is live or the limit has passed; true when none is live.
bool wait_for_auto_copy_workers(std::chrono::milliseconds limit);
// What every exit path of the process waits for the workers.
inline constexpr std::chrono::milliseconds auto_copy_exit_wait{5000};

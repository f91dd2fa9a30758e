/*
 * Stands in for the services of the after-capture flow and of its auto-copy worker, keeping the
 * outcome in plain fields a test reads afterwards: saved files, a clipboard described as a string,
 * the stored configuration and an ordered log. ports() builds the flow's services and
 * worker_ports() the worker's; both write the same fields, so their saves share one file counter
 * and their clipboard writes one generation counter. Each failure has its own flag, and the
 * picker, overlay and editor answer from queues the test fills beforehand.
 */
#pragma once
// Fake services for the after-capture flow: an in-memory folder, clipboard and
// configuration, a scripted picker and overlay, and a log of what happened in order.
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/base/utf.h"
#include "workflow/flow/ports.h"

struct FakeFlow {
    Config stored_config;  // what config.json holds
    int config_loads = 0;
    // Full paths of the files that exist now; saves add to it and delete_file removes from it.
    std::set<std::u16string> files;
    // Counts the flow's and the worker's saves alike, so the first file is zandroval-1 and the
    // next zandroval-2, whichever side made them.
    int next_file = 1;
    // "image <path>", "image of <style>, no file" or "text"
    std::string clipboard;
    // Raised by each clipboard write of the flow and each time a generation is taken; the worker's
    // copy succeeds only while its job's generation still equals it, so any clipboard change after
    // the job started makes that copy return false.
    std::uint64_t clipboard_generation = 0;
    std::vector<std::string> log;  // lines on standard error and service calls, in order
    int compositions = 0;

    // Scripted answers, consumed in order.
    std::deque<Result<PickerOutcome>> picker_answers;
    std::deque<Result<std::optional<OverlayResult>>> overlay_answers;
    std::deque<Result<std::optional<OverlayResult>>> tweak_answers;
    Result<RasterImage> scroll_answer = blank_raster(10, 40);
    Result<RasterImage> capture_answer = blank_raster(8, 6);
    Status recording_answer = {};
    Status text_answer = {};
    // Failures of the flow's own steps for a chosen style, and of the worker's.
    bool compose_fails = false;
    bool save_fails = false;
    bool copy_fails = false;
    bool worker_compose_fails = false;
    bool worker_encode_fails = false;
    bool worker_save_fails = false;
    bool worker_copy_fails = false;
    // During the picker, another part of the program changes the configuration.
    std::function<void(Config&)> change_during_picker;

    // Auto-copy jobs: run at once, or kept to run later. A kept job runs while the
    // flow waits for it, unless it outlives the wait.
    bool run_worker_at_once = true;
    // When set, wait_for_auto_copy leaves held jobs unrun, so its zero-length wait finds the
    // worker not ended.
    bool worker_outlives_wait = false;
    bool encode_fails = false;
    std::vector<AutoCopyJob> pending_jobs;
    std::vector<std::string> worker_styles;
    std::vector<std::size_t> picker_starts;
    std::vector<MonitorHandle> picker_monitors;
    std::vector<CaptureTarget> recordings, scrolls;
    std::vector<bool> recording_gifs;
    // The flow's own encode and save steps in order, with the time the save was given.
    std::vector<std::string> save_steps;

    std::u16string new_path(std::string_view style) {
        return utf8_to_utf16_lossy(fmt::format("C:\\pics\\zandroval-{}-{}.png", next_file++, style));
    }
    static std::string text(const std::u16string& path) { return utf16_to_utf8_lossy(path); }

    // A composition carries its style's name in its first bytes, so the clipboard
    // can say which picture it holds.
    static RasterImage composition(const RasterImage& image, const MatteStyle& style, std::uint32_t scale) {
        // The scaled size plus two each way: an 8x6 capture at scale 2 gives 18x14.
        RasterImage out = blank_raster(image.width * scale + 2, image.height * scale + 2);
        // The name's bytes fill the first pixel bytes; style_of reads them back up to the first
        // zero byte.
        std::copy(style.name.begin(), style.name.end(), out.pixels.begin());
        return out;
    }
    static std::string style_of(const RasterImage& image) {
        return std::string(reinterpret_cast<const char*>(image.pixels.data()));
    }
    static std::string clipboard_image(const RasterImage& image, const std::optional<std::u16string>& path) {
        // A saved path gives "image C:\pics\zandroval-1-Aurora.png"; without one the style's name
        // is read from the pixels, giving "image of Aurora, no file".
        return path ? "image " + text(*path) : "image of " + style_of(image) + ", no file";
    }
    static Error folder_gone() {
        // Carries error kind Win32 and code 3, which the folder report is expected to keep.
        return make_platform_error("The system cannot find the path specified. (os error 3)", ErrorCodeKind::Win32, 3);
    }

    AutoCopyPorts worker_ports() {
        AutoCopyPorts p;
        p.compose = [this](const RasterImage& image, const MatteStyle& style,
                           std::uint32_t scale) -> Result<RasterImage> {
            ++compositions;
            if (worker_compose_fails) return fail("image too large: 90000x90000");
            return composition(image, style, scale);
        };
        p.encode_png = [this](const RasterImage&) -> Result<std::vector<std::uint8_t>> {
            if (worker_encode_fails) return fail("image too wide for the encoder");
            return std::vector<std::uint8_t>{1};
        };
        p.capture_time = [] { return LocalTime{}; };
        p.save_png = [this](std::span<const std::uint8_t>, std::string_view style, const std::u16string&,
                            const LocalTime&) -> Result<std::u16string> {
            // The worker's save fails with the missing folder's platform error, while the flow's
            // own save fails with "write png: disk full" unless a test replaces it.
            if (worker_save_fails) return fail(folder_gone());
            std::u16string path = new_path(style);
            files.insert(path);
            return path;
        };
        p.copy_if_current = [this](std::uint64_t generation, const RasterImage& image, std::span<const std::uint8_t>,
                                   const std::optional<std::u16string>& path) -> Result<bool> {
            // A failing copy is reported before the generation is compared, so it fails even when
            // the clipboard has moved on.
            if (worker_copy_fails) return fail("open clipboard");
            if (generation != clipboard_generation) return false;
            clipboard = clipboard_image(image, path);
            return true;
        };
        p.take_clipboard_generation = [this] { return ++clipboard_generation; };
        p.print_line = [this](std::string_view line) { log.emplace_back(line); };
        return p;
    }

    void run_pending_workers() {
        // Runs each held job to its end on the calling thread, in the order they were held, then
        // drops the moved-from jobs.
        for (AutoCopyJob& job : pending_jobs) auto_copy_worker(std::move(job), worker_ports());
        pending_jobs.clear();
    }

    FlowPorts ports() {
        FlowPorts p;
        p.load_config = [this] {
            // Counts each load, so tests can see how often the flow read the configuration.
            ++config_loads;
            return stored_config;
        };
        p.update_config = [this](const std::function<void(Config&)>& change) {
            change(stored_config);
            // The logged last_style line lets a test tell whether, and after which step, the flow
            // wrote its configuration.
            log.push_back(fmt::format("config last_style {}", stored_config.last_style));
        };
        p.save_folder = [](const Config& config) { return config.save_dir.value_or(u"C:\\pics"); };
        p.window_title = [](WindowHandle) { return std::string("Notes"); };
        p.capture_window = [this](WindowHandle) { return capture_answer; };
        p.build_styles = [](const RasterImage& capture) { return build_matte_styles(capture); };
        p.compose = [this](const RasterImage& image, const MatteStyle& style,
                           std::uint32_t scale) -> Result<RasterImage> {
            ++compositions;
            if (compose_fails) return fail("image too large: 90000x90000");
            return composition(image, style, scale);
        };
        p.encode_png = [this](const RasterImage&) -> Result<std::vector<std::uint8_t>> {
            // A failing encode adds nothing to save_steps.
            if (encode_fails) return fail("image too wide for the encoder");
            save_steps.push_back("encode");
            return std::vector<std::uint8_t>{1};
        };
        p.capture_time = [this] {
            save_steps.push_back("time");
            // The millisecond is the number of steps logged so far, so the save's line shows which
            // time it got: time, encode, then save gives "save 1", while an encode before the time
            // would give "save 2".
            return LocalTime{2024, 1, 31, 23, 59, 59, std::uint32_t(save_steps.size())};
        };
        p.save_png = [this](std::span<const std::uint8_t>, std::string_view style, const std::u16string&,
                            const LocalTime& time) -> Result<std::u16string> {
            save_steps.push_back(fmt::format("save {}", time.millisecond));
            if (save_fails) return fail("write png: disk full");
            std::u16string path = new_path(style);
            files.insert(path);
            return path;
        };
        p.copy_image = [this](const RasterImage& image, std::span<const std::uint8_t>,
                              const std::optional<std::u16string>& path) -> Status {
            if (copy_fails) return fail("open clipboard");
            // A successful copy raises the generation, so a worker job started before it finds its
            // generation stale and skips its own copy.
            ++clipboard_generation;
            clipboard = clipboard_image(image, path);
            return {};
        };
        p.open_file = [this](const std::u16string& path) { log.push_back("open " + text(path)); };
        p.delete_file = [this](const std::u16string& path) {
            files.erase(path);
            log.push_back("delete " + text(path));
        };
        p.copy_image_text = [this](const RasterImage&) -> Status {
            if (!text_answer) return text_answer;
            ++clipboard_generation;
            clipboard = "text";
            log.push_back("copy text");
            return {};
        };
        p.start_auto_copy = [this](AutoCopyJob job) -> Status {
            // Each job gets a new generation at its start, which the flow's later clipboard writes
            // then move past.
            job.clipboard_generation = ++clipboard_generation;
            worker_styles.emplace_back(job.style.name);
            if (run_worker_at_once) {
                // Run on the calling thread, the worker finishes before start_auto_copy returns,
                // so its file and clipboard copy exist from then on.
                auto_copy_worker(std::move(job), worker_ports());
            } else {
                pending_jobs.push_back(std::move(job));
            }
            return {};
        };
        p.wait_for_auto_copy = [this](AutoCopyState& state) {
            log.emplace_back("wait for auto-copy");
            if (!worker_outlives_wait) run_pending_workers();
            // A zero wait reports only what has already happened; a job still held is seen as not
            // ended.
            return wait_for_auto_copy_end(state, std::chrono::milliseconds(0));
        };
        p.render_previews = [](const RasterImage&,
                               const std::vector<MatteStyle>& styles) -> Result<std::vector<RasterImage>> {
            return std::vector<RasterImage>(styles.size(), blank_raster(4, 3));
        };
        p.run_picker = [this](std::vector<RasterImage> previews, const std::vector<MatteStyle>&, std::size_t start,
                              MonitorHandle monitor) -> Result<PickerOutcome> {
            picker_starts.push_back(start);
            picker_monitors.push_back(monitor);
            // Anything but seven previews fails the picker, so a flow that built a different
            // number of styles is caught here.
            if (previews.size() != 7) return fail("wrong number of previews");
            // Applied to stored_config while the picker is open, before its answer is taken.
            if (change_during_picker) change_during_picker(stored_config);
            // Each call consumes the front scripted answer, so a test queues one for every picker
            // the flow opens.
            Result<PickerOutcome> answer = std::move(picker_answers.front());
            picker_answers.pop_front();
            return answer;
        };
        p.show_pin = [this](const RasterImage&, MonitorHandle) -> Status {
            log.push_back("pin");
            return {};
        };
        p.run_tweak_editor = [this](const RasterImage&, const std::vector<MatteStyle>&, std::size_t style,
                                    MonitorHandle) -> Result<std::optional<OverlayResult>> {
            // The logged index is the style the editor opened on, so a test can order the editor's
            // run against later log lines.
            log.push_back(fmt::format("tweak {}", style));
            auto answer = std::move(tweak_answers.front());
            tweak_answers.pop_front();
            return answer;
        };
        p.run_overlay = [this]() -> Result<std::optional<OverlayResult>> {
            auto answer = std::move(overlay_answers.front());
            overlay_answers.pop_front();
            return answer;
        };
        p.run_scroll_capture = [this](const CaptureTarget& target) {
            scrolls.push_back(target);
            return scroll_answer;
        };
        p.run_recording_session = [this](const CaptureTarget& target, bool gif) {
            recordings.push_back(target);
            recording_gifs.push_back(gif);
            return recording_answer;
        };
        p.print_line = [this](std::string_view line) { log.emplace_back(line); };
        return p;
    }

    bool logged(std::string_view line) const {
        for (const std::string& entry : log)
            if (entry == line) return true;
        return false;
    }
    // Index of the first log entry starting with prefix, or -1.
    int find(std::string_view prefix) const {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].starts_with(prefix)) return int(i);
        return -1;
    }
};

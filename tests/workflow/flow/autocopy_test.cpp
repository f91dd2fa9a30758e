#include "workflow/flow/autocopy.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/compose/compose.h"
#include "support/gate.h"

namespace {

using namespace std::chrono_literals;

// Fake services that record what the worker did; each step can be made to fail
// or to wait on a gate.
struct FakeServices {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::uint64_t> copy_generations;
    std::vector<bool> copy_files;    // whether each copy carried a file
    std::vector<std::string> steps;  // time, encode and save, in order
    int saves = 0;
    bool compose_fails = false;
    bool save_fails = false;
    Result<bool> copy_result = true;
    Gate* compose_gate = nullptr;
    Gate* in_save = nullptr;
    Gate* save_gate = nullptr;

    AutoCopyPorts ports() {
        AutoCopyPorts p;
        p.compose = [this](const RasterImage& image, const MatteStyle&, std::uint32_t scale) -> Result<RasterImage> {
            if (compose_gate) compose_gate->wait();
            if (compose_fails) return fail("image too large: 1x1");
            return blank_raster(image.width * scale, image.height * scale);
        };
        p.encode_png = [this](const RasterImage&) -> Result<std::vector<std::uint8_t>> {
            std::lock_guard lock(mutex);
            steps.push_back("encode");
            return std::vector<std::uint8_t>{0x89, 'P'};
        };
        p.capture_time = [this] {
            std::lock_guard lock(mutex);
            steps.push_back("time");
            return LocalTime{2024, 1, 31, 23, 59, 59, 26};
        };
        p.save_png = [this](std::span<const std::uint8_t>, std::string_view name, const std::u16string& folder,
                            const LocalTime& time) -> Result<std::u16string> {
            {
                std::lock_guard lock(mutex);
                steps.push_back(fmt::format("save {}", time.millisecond));
            }
            if (in_save) in_save->open();
            if (save_gate) save_gate->wait();
            std::lock_guard lock(mutex);
            ++saves;
            if (save_fails) return fail("write png");
            return folder + u"\\zandroval-1-" + std::u16string(name.begin(), name.end()) + u".png";
        };
        p.copy_if_current = [this](std::uint64_t generation, const RasterImage&, std::span<const std::uint8_t>,
                                   const std::optional<std::u16string>& file) -> Result<bool> {
            std::lock_guard lock(mutex);
            copy_generations.push_back(generation);
            copy_files.push_back(file.has_value());
            return copy_result;
        };
        p.take_clipboard_generation = [] { return std::uint64_t(41); };
        p.print_line = [this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        };
        return p;
    }
};

AutoCopyJob make_job(std::shared_ptr<AutoCopyState> state) {
    MatteStyle style;
    style.name = "Deep";
    return AutoCopyJob{.image = blank_raster(4, 3),
                       .folder = u"C:\\pics",
                       .style = style,
                       .state = std::move(state),
                       .export_scale = 2,
                       .clipboard_generation = 7};
}

TEST(AutoCopy, OutcomesOfTheWorkersSteps) {
    struct Case {
        const char* name;
        bool compose_fails, save_fails;
        Result<bool> copy;
        bool saved, copy_tried, copied, printed;
        const char* failure;  // what the flow is left to report
    };
    const Case cases[] = {
        {"all well", false, false, true, true, true, true, true, nullptr},
        {"copy failed: the file stands, but not as copied", false, false, fail("open clipboard"), true, true, false,
         true, "clipboard failed: open clipboard"},
        {"copy skipped for a newer clipboard", false, false, false, true, true, false, true, nullptr},
        // The picture still goes onto the clipboard, without a file drop.
        {"save failed", false, true, true, false, true, true, false,
         "Could not save to C:\\pics: write png. The picture is on the clipboard."},
        {"save and copy failed", false, true, fail("open clipboard"), false, true, false, false,
         "Could not save to C:\\pics: write png. The picture could not be copied either: open clipboard"},
        {"save failed, copy skipped for a newer clipboard", false, true, false, false, true, false, false,
         "Could not save to C:\\pics: write png"},
        {"composition failed", true, false, true, false, false, false, false,
         "Could not save to C:\\pics: image too large: 1x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices services;
        services.compose_fails = c.compose_fails;
        services.save_fails = c.save_fails;
        services.copy_result = c.copy;
        auto state = std::make_shared<AutoCopyState>();
        auto_copy_worker(make_job(state), services.ports());

        AutoCopyEnd end = wait_for_auto_copy_end(*state, 0ms);
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.saved, c.saved);
        EXPECT_EQ(end.copied, c.copied);
        ASSERT_EQ(end.failure.has_value(), c.failure != nullptr);
        if (c.failure) {
            EXPECT_EQ(one_line(*end.failure), c.failure);
            EXPECT_TRUE(end.failure->is_later_step());
        }
        // The failure is handed out once.
        EXPECT_FALSE(wait_for_auto_copy_end(*state, 0ms).failure);

        TakenAutoCopy taken = settle_auto_copy(*state);
        EXPECT_EQ(taken.path.has_value(), c.saved);
        EXPECT_EQ(taken.copied, c.copied);
        EXPECT_EQ(services.lines.size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_EQ(services.lines[0], "auto-copy [Deep]: C:\\pics\\zandroval-1-Deep.png");
        }
        // The copy names the job's own generation, and the file only once it is saved.
        EXPECT_EQ(services.copy_generations,
                  c.copy_tried ? std::vector<std::uint64_t>{7} : std::vector<std::uint64_t>{});
        EXPECT_EQ(services.copy_files, c.copy_tried ? std::vector<bool>{c.saved} : std::vector<bool>{});
        // The path is handed out once.
        EXPECT_FALSE(settle_auto_copy(*state).path);
        // The file's name carries the time taken before the encoding.
        if (!c.compose_fails) {
            EXPECT_EQ(services.steps, (std::vector<std::string>{"time", "encode", "save 26"}));
        }
    }
}

TEST(AutoCopy, CancelWhileComposingLeavesNoFile) {
    FakeServices services;
    Gate compose_gate;
    services.compose_gate = &compose_gate;
    auto state = std::make_shared<AutoCopyState>();
    std::thread worker([&] { auto_copy_worker(make_job(state), services.ports()); });

    // The flow settles while the worker is still composing: it does not wait.
    TakenAutoCopy taken = settle_auto_copy(*state);
    compose_gate.open();
    worker.join();

    EXPECT_FALSE(taken.path);
    EXPECT_EQ(services.saves, 0);
    EXPECT_TRUE(services.copy_generations.empty());
    EXPECT_TRUE(services.lines.empty());
    EXPECT_FALSE(state->saved_path);
    EXPECT_TRUE(state->ended);
    EXPECT_FALSE(state->failure);  // called off: nothing to report
}

TEST(AutoCopy, SettleDuringSaveWaitsForTheFinishedFile) {
    FakeServices services;
    Gate in_save, save_gate;
    services.in_save = &in_save;
    services.save_gate = &save_gate;
    auto state = std::make_shared<AutoCopyState>();
    std::thread worker([&] { auto_copy_worker(make_job(state), services.ports()); });

    in_save.wait();  // the worker now holds the lock inside its save
    auto settled = std::async(std::launch::async, [&] { return settle_auto_copy(*state); });
    EXPECT_EQ(settled.wait_for(50ms), std::future_status::timeout);
    save_gate.open();
    TakenAutoCopy taken = settled.get();
    worker.join();

    ASSERT_TRUE(taken.path);
    EXPECT_EQ(*taken.path, u"C:\\pics\\zandroval-1-Deep.png");
    EXPECT_TRUE(taken.copied);
    EXPECT_EQ(services.lines.size(), 1u);
}

TEST(AutoCopy, LiveWorkersAreCountedUntilTheyFinish) {
    FakeServices services;
    Gate compose_gate;
    services.compose_gate = &compose_gate;
    auto state = std::make_shared<AutoCopyState>();
    ASSERT_TRUE(start_auto_copy(make_job(state), services.ports()));

    // An exit now must wait: the worker is counted from before its thread ran.
    EXPECT_EQ(live_auto_copy_workers(), 1u);
    EXPECT_FALSE(wait_for_auto_copy_workers(30ms));
    compose_gate.open();
    EXPECT_TRUE(wait_for_auto_copy_workers(10s));
    EXPECT_EQ(live_auto_copy_workers(), 0u);

    // The job's generation is the one taken when it started.
    std::lock_guard lock(services.mutex);
    EXPECT_EQ(services.copy_generations, std::vector<std::uint64_t>{41});
}

}  // namespace

namespace {

// The worker's composition memory is kept for the next capture: one picture at most,
// the larger of two, and none above the limit.
TEST(AutoCopy, KeepsOneCompositionsMemoryWithinTheLimit) {
    auto picture = [](std::size_t bytes) {
        RasterImage image;
        image.pixels.reserve(bytes);
        return image;
    };
    recycle_capture_canvas(picture(0));
    const std::size_t before = kept_canvas_bytes();
    recycle_capture_canvas(picture(before + 4096));
    EXPECT_EQ(kept_canvas_bytes(), before + 4096);
    recycle_capture_canvas(picture(1024));  // a smaller one does not replace it
    EXPECT_EQ(kept_canvas_bytes(), before + 4096);
    recycle_capture_canvas(picture(kept_canvas_limit + 1));  // too large to keep
    EXPECT_EQ(kept_canvas_bytes(), before + 4096);

    // The next composition takes it over, and the same picture comes out.
    const std::vector<MatteStyle> styles = build_matte_styles(blank_raster(8, 8));
    RasterImage capture = blank_raster(40, 30);
    for (std::size_t k = 0; k < capture.pixels.size(); ++k) capture.pixels[k] = std::uint8_t(k * 7);
    Result<RasterImage> composed = compose_capture(capture, styles[0], 1);
    ASSERT_TRUE(composed);
    EXPECT_EQ(kept_canvas_bytes(), 0u);
    EXPECT_TRUE(*composed == *compose_matte(capture, styles[0], 0.1f, 0, 1));
}

}  // namespace

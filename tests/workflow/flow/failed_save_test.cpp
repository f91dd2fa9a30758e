// A capture file that cannot be written: the picture still reaches the clipboard,
// and the user is told once where it could not go.
#include "workflow/flow/failed_save.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/gate.h"
#include "workflow/flow/fake_flow.h"

namespace {

using namespace std::chrono_literals;

const MonitorHandle monitor{5};
const WindowHandle window{3};
const std::string folder_report = "Could not save to C:\\pics: ";
const std::string gone = "The system cannot find the path specified. (os error 3)";

CaptureSource window_source() { return CaptureSource{CaptureSource::Window{window}}; }

Status run_with(FakeFlow& fake, PickerOutcome outcome) {
    fake.picker_answers.push_back(std::move(outcome));
    return run_capture_flow(fake.ports(), window_source(), monitor, std::nullopt);
}

// Reports that name the save folder: the flow's error, and any line it printed.
int folder_reports(const FakeFlow& fake, const Status& result) {
    int reports = 0;
    if (!result && one_line(result.error()).starts_with(folder_report)) ++reports;
    for (const std::string& line : fake.log)
        if (line.find("Could not save") != std::string::npos) ++reports;
    return reports;
}

TEST(FailedSave, TheErrorNamesTheFolderAndWhereThePictureWent) {
    const Error cause =
        make_error("write png", make_platform_error("Access is denied. (os error 5)", ErrorCodeKind::Win32, 5));
    const Error copied = failed_save_error(u"D:\\shots", cause, Status());
    EXPECT_EQ(one_line(copied),
              "Could not save to D:\\shots: write png: Access is denied. (os error 5). The picture "
              "is on the clipboard.");
    EXPECT_TRUE(copied.is_later_step());
    // The platform's code stays with the error.
    EXPECT_EQ(copied.code_kind, ErrorCodeKind::Win32);
    EXPECT_EQ(copied.code, 5u);
    EXPECT_EQ(report_form(copied),
              "Error: Could not save to D:\\shots\n\nCaused by:\n    0: write png\n    1: Access "
              "is denied. (os error 5). The picture is on the clipboard.\n");

    EXPECT_EQ(one_line(failed_save_error(u"D:\\shots", cause, Status(fail("open clipboard")))),
              "Could not save to D:\\shots: write png: Access is denied. (os error 5). The picture could not be "
              "copied either: open clipboard");
    EXPECT_EQ(one_line(failed_save_error(u"D:\\shots", cause, std::nullopt)),
              "Could not save to D:\\shots: write png: Access is denied. (os error 5)");
}

// Every picker outcome, with the save folder failing from the worker's save on (a
// stick pulled before the capture), or only for the chosen style (pulled while the
// picker was open).
TEST(FailedSave, EveryOutcomeKeepsThePictureAndReportsTheFolderOnceOrNotAtAll) {
    enum class Where { worker, picked };
    const OverlayResult record{OverlaySelection{OverlaySelection::RecordWindow{WindowHandle{8}}}, monitor};
    const std::string worker_copy = "image of Adaptive, no file";
    const std::string auto_copy = "image C:\\pics\\zandroval-1-Adaptive.png";
    struct Case {
        const char* what;
        Where where;
        PickerOutcome outcome;
        std::string clipboard;
        int reports;
        std::set<std::u16string> files;
        const char* cancel_line;  // for Esc
    };
    const std::set<std::u16string> none;
    const std::set<std::u16string> auto_copied{u"C:\\pics\\zandroval-1-Adaptive.png"};
    const Case cases[] = {
        // The worker's save failed: the picture is on the clipboard without a file.
        {"pick the preselected style", Where::worker, {PickerOutcome::Pick{0}}, worker_copy, 1, none, nullptr},
        {"pick another style", Where::worker, {PickerOutcome::Pick{2}}, "image of Aurora, no file", 1, none, nullptr},
        {"edit the preselected style", Where::worker, {PickerOutcome::Edit{0}}, worker_copy, 1, none, nullptr},
        {"edit another style", Where::worker, {PickerOutcome::Edit{4}}, "image of Paper, no file", 1, none, nullptr},
        {"Esc",
         Where::worker,
         {PickerOutcome::Cancel{}},
         worker_copy,
         1,
         none,
         "cancelled (the picture is on the clipboard; it could not be saved)"},
        {"tweak, then close the editor", Where::worker, {PickerOutcome::Tweak{3}}, worker_copy, 1, none, nullptr},
        {"pin", Where::worker, {PickerOutcome::Pin{}}, worker_copy, 1, none, nullptr},
        {"copy text", Where::worker, {PickerOutcome::CopyText{}}, "text", 0, none, nullptr},
        {"re-shoot", Where::worker, {PickerOutcome::Reshoot{record}}, worker_copy, 0, none, nullptr},
        // Only the chosen style's save fails: the auto-copied file stays.
        {"pick the preselected style", Where::picked, {PickerOutcome::Pick{0}}, auto_copy, 0, auto_copied, nullptr},
        {"pick another style",
         Where::picked,
         {PickerOutcome::Pick{2}},
         "image of Aurora, no file",
         1,
         auto_copied,
         nullptr},
        {"edit the preselected style", Where::picked, {PickerOutcome::Edit{0}}, auto_copy, 0, auto_copied, nullptr},
        {"edit another style",
         Where::picked,
         {PickerOutcome::Edit{4}},
         "image of Paper, no file",
         1,
         auto_copied,
         nullptr},
        {"Esc", Where::picked, {PickerOutcome::Cancel{}}, auto_copy, 0, auto_copied, "cancelled (auto-copy stands)"},
        {"tweak, then close the editor", Where::picked, {PickerOutcome::Tweak{3}}, auto_copy, 0, auto_copied, nullptr},
        {"pin", Where::picked, {PickerOutcome::Pin{}}, auto_copy, 0, auto_copied, nullptr},
        {"copy text", Where::picked, {PickerOutcome::CopyText{}}, "text", 0, none, nullptr},
        {"re-shoot", Where::picked, {PickerOutcome::Reshoot{record}}, auto_copy, 0, none, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}, the save failing {}", c.what,
                                 c.where == Where::worker ? "from the worker on" : "for the chosen style"));
        FakeFlow fake;
        fake.worker_save_fails = c.where == Where::worker;
        fake.tweak_answers.push_back(std::optional<OverlayResult>());
        FlowPorts ports = fake.ports();
        // The flow's own save fails as the folder does.
        ports.save_png = [&](std::span<const std::uint8_t>, std::string_view, const std::u16string&,
                             const LocalTime&) -> Result<std::u16string> { return fail(FakeFlow::folder_gone()); };
        fake.picker_answers.push_back(c.outcome);
        Status result = run_capture_flow(ports, window_source(), monitor, std::nullopt);

        EXPECT_EQ(fake.clipboard, c.clipboard);
        EXPECT_EQ(folder_reports(fake, result), c.reports);
        EXPECT_EQ(fake.files, c.files);
        if (c.reports == 1) {
            ASSERT_FALSE(result);
            EXPECT_EQ(one_line(result.error()), folder_report + gone + ". The picture is on the clipboard.");
            EXPECT_TRUE(result.error().is_later_step());
            EXPECT_EQ(result.error().code, 3u);
        } else {
            EXPECT_TRUE(result) << one_line(result.error());
        }
        if (c.cancel_line) {
            EXPECT_TRUE(fake.logged(c.cancel_line));
        }
        // The editor's report comes after it closed.
        if (std::holds_alternative<PickerOutcome::Tweak>(c.outcome.value)) {
            EXPECT_LT(fake.find("tweak 3"), fake.find("wait for auto-copy"));
        }
        // A failed choice writes no last_style.
        EXPECT_EQ(fake.find("config") != -1, c.reports == 0 && fake.find("done") != -1);
    }
}

// The worker is still composing when the picker closes on Esc: the flow waits for
// it, and its failure is still reported.
TEST(FailedSave, AWorkerStillComposingAfterEscIsWaitedForAndReported) {
    FakeFlow fake;
    fake.worker_save_fails = true;
    Gate flow_waits, compose_gate;
    std::thread worker;
    FlowPorts ports = fake.ports();
    ports.start_auto_copy = [&](AutoCopyJob job) -> Status {
        job.clipboard_generation = ++fake.clipboard_generation;
        AutoCopyPorts worker_ports = fake.worker_ports();
        worker_ports.compose = [&, compose = worker_ports.compose](const RasterImage& image, const MatteStyle& style,
                                                                   std::uint32_t scale) {
            compose_gate.wait();
            return compose(image, style, scale);
        };
        worker = std::thread(
            [job = std::move(job), worker_ports]() mutable { auto_copy_worker(std::move(job), worker_ports); });
        return {};
    };
    ports.wait_for_auto_copy = [&](AutoCopyState& state) {
        flow_waits.open();
        return wait_for_auto_copy_end(state, auto_copy_exit_wait);
    };
    // The compose goes on only once the picker has closed and the flow is waiting.
    std::thread releaser([&] {
        flow_waits.wait();
        compose_gate.open();
    });
    fake.picker_answers.push_back(PickerOutcome{PickerOutcome::Cancel{}});
    Status result = run_capture_flow(ports, window_source(), monitor, std::nullopt);
    flow_waits.open();  // a flow that did not wait must not hang the test
    releaser.join();
    worker.join();

    ASSERT_FALSE(result);
    EXPECT_EQ(one_line(result.error()), folder_report + gone + ". The picture is on the clipboard.");
    EXPECT_TRUE(fake.logged("cancelled (the picture is on the clipboard; it could not be saved)"));
    EXPECT_EQ(fake.clipboard, "image of Adaptive, no file");
    EXPECT_TRUE(fake.files.empty());
}

// Each step that can fail fails alone, in the worker or for the chosen style, with a
// pick and with Esc. Whatever fails, the picture is saved or on the clipboard, unless
// no picture could be made at all; a result short of what was asked (the chosen
// style saved with its file on the clipboard, or after Esc the auto-copy) is
// reported exactly once, and a complete one not at all.
TEST(FailedSave, EachFailingStepAloneLeavesThePictureSomewhereAndIsReportedOnce) {
    enum class Step { compose, encode, save, clipboard };
    const Step steps[] = {Step::compose, Step::encode, Step::save, Step::clipboard};
    const char* step_names[] = {"compose", "encode", "save", "clipboard"};
    struct Choice {
        const char* what;
        PickerOutcome outcome;
        const char* style;  // the style asked for; Esc asks for the auto-copy's
    };
    const Choice choices[] = {
        {"pick the preselected style", {PickerOutcome::Pick{0}}, "Adaptive"},
        {"pick another style", {PickerOutcome::Pick{2}}, "Aurora"},
        {"Esc", {PickerOutcome::Cancel{}}, "Adaptive"},
    };
    for (Step step : steps) {
        for (bool in_worker : {true, false}) {
            for (const Choice& choice : choices) {
                SCOPED_TRACE(fmt::format("{} fails {}, {}", step_names[int(step)],
                                         in_worker ? "in the worker" : "for the chosen style", choice.what));
                FakeFlow fake;
                (in_worker ? fake.worker_compose_fails : fake.compose_fails) = step == Step::compose;
                (in_worker ? fake.worker_encode_fails : fake.encode_fails) = step == Step::encode;
                (in_worker ? fake.worker_save_fails : fake.save_fails) = step == Step::save;
                (in_worker ? fake.worker_copy_fails : fake.copy_fails) = step == Step::clipboard;
                Status result = run_with(fake, choice.outcome);

                const bool no_picture = in_worker && (step == Step::compose || step == Step::encode) &&
                                        std::holds_alternative<PickerOutcome::Cancel>(choice.outcome.value);
                const bool kept = !fake.files.empty() || fake.clipboard.starts_with("image");
                EXPECT_EQ(kept, !no_picture) << fake.clipboard;

                // Complete: the asked-for style's file exists and is what the clipboard offers.
                bool complete = false;
                for (const std::u16string& file : fake.files)
                    if (FakeFlow::text(file).ends_with(fmt::format("-{}.png", choice.style)) &&
                        fake.clipboard == "image " + FakeFlow::text(file))
                        complete = true;
                if (complete) {
                    EXPECT_TRUE(result) << one_line(result.error());
                } else {
                    ASSERT_FALSE(result);
                    EXPECT_TRUE(result.error().is_later_step());
                }
                // Nothing printed repeats the failure.
                for (const std::string& line : fake.log) {
                    EXPECT_EQ(line.find("Could not"), std::string::npos) << line;
                    EXPECT_EQ(line.find("failed"), std::string::npos) << line;
                }
            }
        }
    }
}

}  // namespace

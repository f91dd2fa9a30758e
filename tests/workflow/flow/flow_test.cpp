/*
 * Unit tests drive run_capture_flow through a FakeFlow whose ports record each effect: the styles
 * the auto-copy worker composed, where the picker started, the files on disk, the clipboard text
 * and every log line. run_with queues one picker answer and then runs the flow on a fixed window
 * and monitor. With run_worker_at_once cleared, the worker waits until run_pending_workers, so a
 * test can put the user's choice before or after the auto-copy. The fake's fields are set before a
 * run to force failures, and read afterwards.
 */
#include "workflow/flow/ports.h"

#include <gtest/gtest.h>

#include "workflow/flow/fake_flow.h"

namespace {

// Fixed handles, so tests can check which monitor each picker was opened on.
const MonitorHandle monitor{5};
const WindowHandle window{3};

CaptureSource window_source() { return CaptureSource{CaptureSource::Window{window}}; }

// The answer is queued before the run so the picker port has something to return; a pick skips the
// picker, and nullopt lets it show.
Status run_with(FakeFlow& fake, Result<PickerOutcome> outcome, std::optional<std::size_t> pick = std::nullopt) {
    fake.picker_answers.push_back(std::move(outcome));
    return run_capture_flow(fake.ports(), window_source(), monitor, pick);
}

// last_style 1 makes the worker compose "Deep", and picking index 1 again reuses that file, so
// only one composition happens.
TEST(Flow, KeepingThePreselectedStyleReusesTheAutoCopiedFile) {
    FakeFlow fake;
    fake.stored_config.last_style = 1;
    ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Pick{1}}));

    EXPECT_EQ(fake.worker_styles, std::vector<std::string>{"Deep"});
    EXPECT_EQ(fake.picker_starts, std::vector<std::size_t>{1});
    EXPECT_EQ(fake.picker_monitors, std::vector<MonitorHandle>{monitor});
    EXPECT_EQ(fake.compositions, 1);  // the worker's only
    EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Deep.png"});
    EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-1-Deep.png");
    EXPECT_TRUE(fake.logged("capturing: Notes"));
    EXPECT_TRUE(fake.logged("auto-copy [Deep]: C:\\pics\\zandroval-1-Deep.png"));
    EXPECT_TRUE(fake.logged("done [Deep] (auto-copy reused): C:\\pics\\zandroval-1-Deep.png"));
    EXPECT_TRUE(fake.logged("config last_style 1"));
}

// The worker is held back, so the choice arrives first and the flow saves the picture itself; no
// "auto-copy" line may appear.
TEST(Flow, ChoosingBeforeTheWorkerSavedComposesOnce) {
    FakeFlow fake;
    fake.run_worker_at_once = false;
    ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Pick{0}}));
    fake.run_pending_workers();  // the worker finishes composing after the choice

    EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png"});
    EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-1-Adaptive.png");
    EXPECT_TRUE(fake.logged("done [Adaptive]: 10x8 -> clipboard + C:\\pics\\zandroval-1-Adaptive.png"));
    // find gives -1 here when no log line contains the text.
    EXPECT_EQ(fake.find("auto-copy"), -1);
    // The file's name takes the time from before the encoding.
    EXPECT_EQ(fake.save_steps, (std::vector<std::string>{"time", "encode", "save 1"}));
}

// Edit{4} picks another style than the worker's Adaptive. The test expects the worker's file to be
// deleted, the new one opened, and last_style written as 4.
TEST(Flow, AnotherStyleReplacesTheAutoCopiedFile) {
    FakeFlow fake;
    fake.stored_config.export_scale = 2;
    ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Edit{4}}));

    EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-2-Paper.png"});
    EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-2-Paper.png");
    EXPECT_TRUE(fake.logged("delete C:\\pics\\zandroval-1-Adaptive.png"));
    EXPECT_TRUE(fake.logged("open C:\\pics\\zandroval-2-Paper.png"));
    EXPECT_TRUE(fake.logged("done [Paper]: 18x14 -> clipboard + C:\\pics\\zandroval-2-Paper.png"));
    EXPECT_EQ(fake.stored_config.last_style, 4u);
}

// With the default start style, editing index 0 opens the worker's file, with no second
// composition.
TEST(Flow, EditOfThePreselectedStyleOpensTheAutoCopiedFile) {
    FakeFlow fake;
    ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Edit{0}}));
    EXPECT_TRUE(fake.logged("open C:\\pics\\zandroval-1-Adaptive.png"));
    EXPECT_EQ(fake.compositions, 1);
}

// In both cases a second composition is expected, and the first file must be deleted.
TEST(Flow, AnAutoCopyThatNeverReachedTheClipboardIsNotReused) {
    // The worker saved, but its copy failed, or a newer clipboard write made it skip.
    for (bool skipped : {false, true}) {
        FakeFlow fake;
        fake.worker_copy_fails = !skipped;
        fake.run_worker_at_once = false;
        fake.picker_answers.push_back(PickerOutcome{PickerOutcome::Pick{0}});
        FlowPorts ports = fake.ports();
        auto picker = ports.run_picker;
        // The wrapped picker runs the held-back worker while the picker is open, so the worker
        // finishes before the choice arrives.
        ports.run_picker = [&](std::vector<RasterImage> previews, const std::vector<MatteStyle>& styles,
                               std::size_t start, MonitorHandle m) {
            if (skipped) fake.clipboard_generation += 1;  // the user copied something else meanwhile
            fake.run_pending_workers();
            return picker(std::move(previews), styles, start, m);
        };
        ASSERT_TRUE(run_capture_flow(ports, window_source(), monitor, std::nullopt));

        // Streaming skipped labels a failure with the loop case it came from.
        EXPECT_EQ(fake.compositions, 2) << skipped;
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-2-Adaptive.png"}) << skipped;
        EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-2-Adaptive.png") << skipped;
        EXPECT_TRUE(fake.logged("delete C:\\pics\\zandroval-1-Adaptive.png")) << skipped;
        EXPECT_TRUE(fake.logged("done [Adaptive]: 10x8 -> clipboard + C:\\pics\\zandroval-2-Adaptive.png"));
    }
}

// Each block fails one finishing step and expects a later-step error, the worker's file kept, and
// no config line logged.
TEST(Flow, FailuresWhileFinishingKeepFilesAndLastStyle) {
    {
        FakeFlow fake;
        fake.copy_fails = true;
        // Pick{2} differs from the worker's start style, so the flow composes and saves a second
        // file.
        Status result = run_with(fake, PickerOutcome{PickerOutcome::Pick{2}});
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "clipboard failed: open clipboard");
        EXPECT_TRUE(result.error().is_later_step());
        // The auto-copied file and the new one both stay: the copy gave up only after
        // waiting for a clipboard that another program held.
        EXPECT_EQ(fake.files, (std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png",
                                                        u"C:\\pics\\zandroval-2-Aurora.png"}));
        EXPECT_EQ(fake.find("config"), -1);
    }
    {
        // The picture still reaches the clipboard, without a file; the auto-copied
        // file stays.
        FakeFlow fake;
        fake.save_fails = true;
        Status result = run_with(fake, PickerOutcome{PickerOutcome::Pick{2}});
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()),
                  "Could not save to C:\\pics: write png: disk full. The picture is on the clipboard.");
        EXPECT_TRUE(result.error().is_later_step());
        EXPECT_EQ(fake.clipboard, "image of Aurora, no file");
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png"});
        EXPECT_EQ(fake.find("config"), -1);
    }
    {
        // An encoder failure reads like the save's own failures; without the PNG bytes
        // nothing is copied.
        FakeFlow fake;
        // The encoder fails before any bytes exist, so the clipboard still holds the worker's
        // file.
        fake.encode_fails = true;
        Status result = run_with(fake, PickerOutcome{PickerOutcome::Pick{2}});
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Could not save to C:\\pics: write png: image too wide for the encoder");
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png"});
        EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-1-Adaptive.png");
        EXPECT_EQ(fake.find("config"), -1);
    }
    {
        // Both fail: the report says the picture is not on the clipboard either.
        FakeFlow fake;
        fake.save_fails = true;
        fake.copy_fails = true;
        Status result = run_with(fake, PickerOutcome{PickerOutcome::Pick{2}});
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()),
                  "Could not save to C:\\pics: write png: disk full. The picture could not "
                  "be copied either: open clipboard");
    }
}

// Cancel, pin and tweak each leave the worker's single file in place.
TEST(Flow, CancelPinAndTweakLeaveTheAutoCopy) {
    // Esc waits for a worker still at work, then says what stands; one that outlives
    // the wait finishes on its own.
    for (bool outlives : {false, true}) {
        SCOPED_TRACE(outlives);
        FakeFlow fake;
        fake.run_worker_at_once = false;
        // When the worker outlives the wait, no file exists at return; it appears only after
        // run_pending_workers.
        fake.worker_outlives_wait = outlives;
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Cancel{}}));
        // The wait is logged before the cancel line, so the report reflects what the worker left.
        EXPECT_LT(fake.find("wait for auto-copy"), fake.find("cancelled (auto-copy stands)"));
        EXPECT_EQ(fake.files.empty(), outlives);
        fake.run_pending_workers();
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png"});
        EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-1-Adaptive.png");
    }
    {
        FakeFlow fake;
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Pin{}}));
        EXPECT_TRUE(fake.logged("pin"));
        EXPECT_EQ(fake.files.size(), 1u);
    }
    {
        FakeFlow fake;
        // An empty optional answers the tweak, and the test expects no config write.
        fake.tweak_answers.push_back(std::optional<OverlayResult>());
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Tweak{3}}));
        EXPECT_TRUE(fake.logged("tweak 3"));
        EXPECT_EQ(fake.files.size(), 1u);
        EXPECT_EQ(fake.find("config"), -1);
    }
}

// The file is deleted only after the text copy succeeds; if the text step fails, the clipboard
// still points at that file.
TEST(Flow, CopyTextDeletesTheAutoCopyOnlyOnceTheTextIsCopied) {
    {
        FakeFlow fake;
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::CopyText{}}));
        EXPECT_TRUE(fake.files.empty());
        EXPECT_EQ(fake.clipboard, "text");
        EXPECT_LT(fake.find("copy text"), fake.find("delete C:\\pics\\zandroval-1-Adaptive.png"));
    }
    // No text, or a clipboard still held by another program once the wait is over:
    // the clipboard still offers the auto-copied file, so it must stay.
    for (const char* failure : {"no text found in the capture", "open clipboard"}) {
        SCOPED_TRACE(failure);
        FakeFlow fake;
        // Both failure texts come back under the same "ocr failed" prefix.
        fake.text_answer = fail(failure);
        Status result = run_with(fake, PickerOutcome{PickerOutcome::CopyText{}});
        ASSERT_FALSE(result);
        // Named as the tweak editor names it, and no failed capture.
        EXPECT_EQ(one_line(result.error()), fmt::format("ocr failed: {}", failure));
        EXPECT_TRUE(result.error().is_later_step());
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png"});
        EXPECT_EQ(fake.clipboard, "image C:\\pics\\zandroval-1-Adaptive.png");
    }
    {
        // Before the worker saved: it is called off and leaves no file.
        FakeFlow fake;
        fake.run_worker_at_once = false;
        // The worker is still pending when the text is copied. Running it afterwards leaves no
        // file behind.
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::CopyText{}}));
        fake.run_pending_workers();
        EXPECT_TRUE(fake.files.empty());
        EXPECT_EQ(fake.clipboard, "text");
    }
}

TEST(Flow, ReshootReplacesTheCaptureOnlyWhenTheNewOneSucceeds) {
    // The scrolling re-shoot selects window 8 on monitor 6, so the nested picker is expected on
    // monitor 6.
    const OverlayResult scroll{OverlaySelection{OverlaySelection::ScrollWindow{WindowHandle{8}}}, MonitorHandle{6}};
    {
        // The nested flow keeps its own auto-copy; the first one goes.
        FakeFlow fake;
        // Answers are queued in order: the first picker gets Reshoot, and the nested flow's picker
        // gets the Cancel that run_with adds.
        fake.picker_answers.push_back(PickerOutcome{PickerOutcome::Reshoot{scroll}});
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Cancel{}}));
        EXPECT_TRUE(fake.logged("reshoot: replacing the pending capture"));
        EXPECT_TRUE(fake.logged("capturing: region 10x40"));
        EXPECT_EQ(fake.picker_monitors, (std::vector<MonitorHandle>{monitor, MonitorHandle{6}}));
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-2-Adaptive.png"});
        // The first file is deleted only after the nested flow has cancelled.
        EXPECT_GT(fake.find("delete C:\\pics\\zandroval-1-Adaptive.png"), fake.find("cancelled (auto-copy stands)"));
    }
    {
        // Esc in the scrolling capture: the original file stays.
        FakeFlow fake;
        fake.scroll_answer = fail("scroll capture cancelled");
        Status result = run_with(fake, PickerOutcome{PickerOutcome::Reshoot{scroll}});
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "scroll capture cancelled");
        EXPECT_EQ(fake.files, std::set<std::u16string>{u"C:\\pics\\zandroval-1-Adaptive.png"});
        // A failed scroll capture ends the flow before any second picker.
        EXPECT_EQ(fake.picker_starts.size(), 1u);
    }
    {
        // A re-shoot that records uses the flow's record_gif, read when it began.
        FakeFlow fake;
        fake.stored_config.record_gif = true;
        // The setting is flipped while the picker is open, but the recording still sees true, the
        // value read when the flow began.
        fake.change_during_picker = [](Config& c) { c.record_gif = false; };
        const OverlayResult record{OverlaySelection{OverlaySelection::RecordWindow{WindowHandle{8}}}, monitor};
        ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Reshoot{record}}));
        EXPECT_EQ(fake.recording_gifs, std::vector<bool>{true});
        EXPECT_TRUE(fake.files.empty());
    }
}

TEST(Flow, PickSkipsWorkerPreviewsAndPicker) {
    struct Case {
        std::size_t pick;
        const char* error;
        const char* done;
    };
    // Picks are zero-based: 0 is Adaptive and 6 is None. 7 and 1000 fall outside the seven styles,
    // and the message counts from 1.
    const Case cases[] = {
        {0, nullptr, "done [Adaptive]: 10x8 -> clipboard + C:\\pics\\zandroval-1-Adaptive.png"},
        {6, nullptr, "done [None]: 10x8 -> clipboard + C:\\pics\\zandroval-1-None.png"},
        {7, "--pick must be 1..=7", nullptr},
        {1000, "--pick must be 1..=7", nullptr},
    };
    for (const Case& c : cases) {
        FakeFlow fake;
        // last_style 3 differs from each pick, so the stored value shows that the pick, not the
        // old start, was written.
        fake.stored_config.last_style = 3;
        Status result = run_capture_flow(fake.ports(), window_source(), monitor, c.pick);
        EXPECT_TRUE(fake.worker_styles.empty());
        EXPECT_TRUE(fake.picker_starts.empty());
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(one_line(result.error()), c.error);
            EXPECT_TRUE(fake.files.empty());
        } else {
            ASSERT_TRUE(result);
            EXPECT_TRUE(fake.logged(c.done));
            EXPECT_EQ(fake.stored_config.last_style, c.pick);
        }
    }
}

// 42 is past the last style, so the start is expected to be index 6, "None".
TEST(Flow, StartStyleIsClampedToTheStyles) {
    FakeFlow fake;
    fake.stored_config.last_style = 42;
    ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Pick{6}}));
    EXPECT_EQ(fake.worker_styles, std::vector<std::string>{"None"});
    EXPECT_EQ(fake.picker_starts, std::vector<std::size_t>{6});
    EXPECT_TRUE(fake.logged("done [None] (auto-copy reused): C:\\pics\\zandroval-1-None.png"));
}

TEST(Flow, LastStyleWriteKeepsSettingsChangedMeanwhile) {
    FakeFlow fake;
    // Settings changed while the picker is open must survive; only last_style is written over
    // them.
    fake.change_during_picker = [](Config& c) {
        c.export_scale = 3;
        c.save_dir = u"D:\\shots";
    };
    ASSERT_TRUE(run_with(fake, PickerOutcome{PickerOutcome::Pick{2}}));
    EXPECT_EQ(fake.stored_config.last_style, 2u);
    EXPECT_EQ(fake.stored_config.export_scale, 3u);
    EXPECT_EQ(fake.stored_config.save_dir, std::optional<std::u16string>(u"D:\\shots"));
}

TEST(Flow, CaptureFailureGetsItsContext) {
    FakeFlow fake;
    // The capture failure should come back prefixed with "capture failed", and no picker should
    // start.
    fake.capture_answer = fail("window is minimised");
    Status result = run_capture_flow(fake.ports(), window_source(), monitor, std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_EQ(one_line(result.error()), "capture failed: window is minimised");
    EXPECT_TRUE(fake.picker_starts.empty());
}

TEST(Flow, PickerFailureLeavesTheWorkerToFinish) {
    FakeFlow fake;
    fake.run_worker_at_once = false;
    // one_line joins nested errors with ": ", as the expected text shows.
    Status result = run_with(fake, fail(make_error("monitor info", make_error("Invalid handle. (os error 6)"))));
    ASSERT_FALSE(result);
    EXPECT_EQ(one_line(result.error()), "monitor info: Invalid handle. (os error 6)");
    // The worker still runs after the picker fails, leaving its one file.
    fake.run_pending_workers();
    EXPECT_EQ(fake.files.size(), 1u);
}

}  // namespace

/*
 * Tests snip_with_overlay against FakeFlow, which records each port call. Each block queues
 * answers in the fake (overlay result, picker outcome, scroll or recording result) before one
 * call, then checks which ports were reached and with what. Window and image selections go only to
 * the after-capture flow. Record selections go only to the recorder. Scroll selections go to the
 * scroll capture and then to the flow. same_path is checked separately on path components.
 */
#include "workflow/flow/ports.h"

#include <gtest/gtest.h>

#include "workflow/flow/fake_flow.h"

namespace {

// These three handles are distinct, so a check can tell whether the routing used the result's
// monitor or the selection's own monitor.
const MonitorHandle home{6};
const MonitorHandle region_monitor{9};
const WindowHandle target{8};
// A region on a monitor left of the primary, so its coordinates are negative.
const Rect region{-1920, 100, -1000, 700};

TEST(Routing, EachSelectionReachesItsTarget) {
    struct Case {
        OverlaySelection selection;
        bool flow, records, scrolls;
        CaptureTarget expected;
    };
    // A window target is kind 0 with handle 8 and an empty rectangle. A region target is kind 1
    // and carries region_monitor and the rectangle.
    const CaptureTarget window_target{0, 8, {}};
    const CaptureTarget region_target{1, 9, region};
    const Case cases[] = {
        {{OverlaySelection::Window{target}}, true, false, false, {}},
        {{OverlaySelection::Image{blank_raster(30, 20)}}, true, false, false, {}},
        {{OverlaySelection::RecordWindow{target}}, false, true, false, window_target},
        {{OverlaySelection::RecordRegion{region, region_monitor}}, false, true, false, region_target},
        {{OverlaySelection::ScrollWindow{target}}, true, false, true, window_target},
        {{OverlaySelection::ScrollRegion{region, region_monitor}}, true, false, true, region_target},
    };
    for (const Case& c : cases) {
        FakeFlow fake;
        fake.stored_config.record_gif = true;
        // A cancelled picker ends the flow once the picker has opened, so nothing is saved.
        fake.picker_answers.push_back(PickerOutcome{PickerOutcome::Cancel{}});
        fake.overlay_answers.push_back(std::optional<OverlayResult>(OverlayResult{c.selection, home}));
        // On failure, the variant index identifies which selection was being routed.
        ASSERT_TRUE(snip_with_overlay(fake.ports())) << c.selection.value.index();

        // The after-capture flow opens its picker on the result's monitor.
        EXPECT_EQ(fake.picker_monitors, c.flow ? std::vector<MonitorHandle>{home} : std::vector<MonitorHandle>{});
        ASSERT_EQ(fake.recordings.size(), c.records ? 1u : 0u);
        ASSERT_EQ(fake.scrolls.size(), c.scrolls ? 1u : 0u);
        // A window or image selection hands no target to the recorder or the scroll capture, so
        // there is nothing to compare.
        const CaptureTarget* got = c.records ? &fake.recordings[0] : c.scrolls ? &fake.scrolls[0] : nullptr;
        if (got) {
            EXPECT_EQ(got->kind, c.expected.kind);
            EXPECT_EQ(got->handle, c.expected.handle);
            EXPECT_EQ(got->rect, c.expected.rect);
        }
        // Only a recording reads the configuration here, for its GIF setting; the
        // flow loads its own copy.
        EXPECT_EQ(fake.config_loads, c.records || c.flow ? 1 : 0);
        if (c.records) {
            EXPECT_EQ(fake.recording_gifs, std::vector<bool>{true});
        }
    }
}

TEST(Routing, SnipResultsAndErrors) {
    {
        FakeFlow fake;
        // An empty optional means the user closed the overlay. This still counts as success, is
        // logged as "cancelled" and loads no configuration.
        fake.overlay_answers.push_back(std::optional<OverlayResult>());
        ASSERT_TRUE(snip_with_overlay(fake.ports()));
        EXPECT_EQ(fake.log, std::vector<std::string>{"cancelled"});
        EXPECT_EQ(fake.config_loads, 0);
    }
    {
        FakeFlow fake;
        // Nested errors read as one line, joined by ": ".
        fake.overlay_answers.push_back(fail(make_error("freeze monitor", make_error("capture timed out"))));
        Status result = snip_with_overlay(fake.ports());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "freeze monitor: capture timed out");
    }
    {
        // A cancelled scrolling capture is an error, and no picker opens.
        FakeFlow fake;
        fake.scroll_answer = fail("scroll capture cancelled");
        fake.overlay_answers.push_back(
            std::optional<OverlayResult>(OverlayResult{{OverlaySelection::ScrollWindow{target}}, home}));
        Status result = snip_with_overlay(fake.ports());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "scroll capture cancelled");
        // A failed scroll capture is not marked as a later step, unlike the recorder's error
        // below.
        EXPECT_FALSE(result.error().is_later_step());
        EXPECT_TRUE(fake.picker_starts.empty());
    }
    {
        FakeFlow fake;
        fake.recording_answer = fail("create sink writer");
        fake.overlay_answers.push_back(
            std::optional<OverlayResult>(OverlayResult{{OverlaySelection::RecordWindow{target}}, home}));
        Status result = snip_with_overlay(fake.ports());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "create sink writer");
        // The recorder's text stands alone in the tray's box.
        EXPECT_TRUE(result.error().is_later_step());
    }
}

TEST(Routing, SamePathComparesComponents) {
    struct Case {
        std::u16string_view a, b;
        bool same;
    };
    // Mixed and doubled separators compare equal. An extra trailing component differs. A leading
    // "\\\\" prefix makes a path differ from the same names without it.
    const Case cases[] = {
        {u"C:\\pics\\a.png", u"C:\\pics\\a.png", true},
        {u"C:\\pics\\a.png", u"C:/pics//a.png", true},
        {u"C:\\pics\\a.png", u"C:\\pics\\b.png", false},
        {u"C:\\pics\\a.png", u"C:\\pics\\a.png\\x", false},
        {u"\\\\server\\share\\a.png", u"server\\share\\a.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_path(c.a, c.b), c.same);
}

}  // namespace

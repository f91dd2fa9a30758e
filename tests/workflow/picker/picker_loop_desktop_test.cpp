// The picker's own loop under Wine: closed while a modal loop nested in it (a popup
// menu, as the tray's; a bare PeekMessageW) takes the quit its window posted, the
// picker still answers, and the tray's next hotkey is answered.
#include <windows.h>

#include <gtest/gtest.h>

#include <variant>

#include "core/base/winapi_handles.h"
#include "core/styles/styles.h"
#include "support/quit_taker_win.h"
#include "support/test_images.h"
#include "workflow/picker/picker.h"

TEST(PickerLoop, EndsWithItsWindowWhenANestedLoopTookItsQuit) {
    for (const NestedLoop kind : {NestedLoop::PopupMenu, NestedLoop::Peek}) {
        SCOPED_TRACE(kind == NestedLoop::PopupMenu ? "popup menu" : "peek");
        const RasterImage capture = solid(320, 200, {40, 90, 160, 255});
        const std::vector<MatteStyle> styles = build_matte_styles(capture);
        std::vector<RasterImage> previews(styles.size(), solid(160, 100, {200, 120, 40, 255}));
        const QuitTaker taker(L"zandroval_picker", kind);
        const MonitorHandle monitor = from_hmonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
        Result<PickerOutcome> answer = run_picker(std::move(previews), styles, 0, monitor);
        ASSERT_TRUE(answer) << one_line(answer.error());
        EXPECT_TRUE(std::holds_alternative<PickerOutcome::Cancel>(answer->value));
        EXPECT_TRUE(taker.closed());
        EXPECT_TRUE(taker.nested_ran());
        EXPECT_FALSE(taker.watchdog_fired()) << "the picker's loop waited on after its window was gone";
        EXPECT_EQ(FindWindowW(L"zandroval_picker", nullptr), nullptr);
        if (kind == NestedLoop::Peek) {
            EXPECT_TRUE(taker.took_quit());
        }
        EXPECT_FALSE(quit_pending());
        EXPECT_TRUE(next_tray_hotkey_runs());
        std::printf("nested %s took the quit: %s\n", kind == NestedLoop::PopupMenu ? "popup menu" : "peek",
                    taker.took_quit() ? "yes" : "no");
    }
}

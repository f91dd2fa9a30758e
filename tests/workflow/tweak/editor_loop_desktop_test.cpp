// The editor's own loop under Wine: closed while a modal loop nested in it (a popup
// menu, as the tray's; a bare PeekMessageW) takes the quit its window posted, the
// editor still returns, and the tray's next hotkey is answered.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/base/winapi_handles.h"
#include "core/styles/styles.h"
#include "support/quit_taker_win.h"
#include "support/test_images.h"
#include "workflow/tweak/editor.h"

TEST(TweakEditorLoop, EndsWithItsWindowWhenANestedLoopTookItsQuit) {
    for (const NestedLoop kind : {NestedLoop::PopupMenu, NestedLoop::Peek}) {
        SCOPED_TRACE(kind == NestedLoop::PopupMenu ? "popup menu" : "peek");
        RasterImage capture = solid(400, 300, {40, 90, 160, 255});
        std::vector<MatteStyle> styles = build_matte_styles(capture);
        const QuitTaker taker(L"zandroval_tweak", kind);
        const MonitorHandle monitor = from_hmonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
        Result<std::optional<OverlayResult>> answer =
            run_tweak_editor(std::move(capture), std::move(styles), 0, monitor);
        ASSERT_TRUE(answer) << one_line(answer.error());
        EXPECT_FALSE(*answer);  // closed, no re-shoot
        EXPECT_TRUE(taker.closed());
        EXPECT_TRUE(taker.nested_ran());
        EXPECT_FALSE(taker.watchdog_fired()) << "the editor's loop waited on after its window was gone";
        EXPECT_EQ(FindWindowW(L"zandroval_tweak", nullptr), nullptr);
        if (kind == NestedLoop::Peek) {
            EXPECT_TRUE(taker.took_quit());
        }
        // Nothing is left to end the tray's loop, which answers the next hotkey.
        EXPECT_FALSE(quit_pending());
        EXPECT_TRUE(next_tray_hotkey_runs());
        std::printf("nested %s took the quit: %s\n", kind == NestedLoop::PopupMenu ? "popup menu" : "peek",
                    taker.took_quit() ? "yes" : "no");
    }
}

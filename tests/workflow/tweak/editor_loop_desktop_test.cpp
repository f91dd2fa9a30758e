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
        expect_loop_ended_with_its_window(taker, L"zandroval_tweak", kind);
    }
}

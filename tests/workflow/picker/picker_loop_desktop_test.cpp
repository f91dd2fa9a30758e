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
        expect_loop_ended_with_its_window(taker, L"zandroval_picker", kind);
    }
}

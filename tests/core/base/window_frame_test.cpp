#include "core/base/window_frame.h"

#include <gtest/gtest.h>

// A window is made at the outer size the system DPI's frame would give, and then
// opens on a monitor whose DPI gives another frame: the client it got is measured,
// and the outer size rebuilt from the frame it really has, so the client is the
// layout's size on every monitor.
TEST(WindowFrame, OuterSizeFromTheMeasuredFrame) {
    struct Case {
        const char* monitor;
        Rect window;                // GetWindowRect of the window as made
        WindowSize client_as_made;  // GetClientRect
        FrameSize frame;            // what the window really has
        WindowSize layout;          // the client the layout wants
        WindowSize outer;           // what it is sized to
    };
    // Settings at 96 dpi: 500 x 424, made 516 x 463 (Windows 10's 8-pixel borders,
    // 31 of caption and top border).
    const Case cases[] = {
        {"the system's DPI", {100, 100, 616, 563}, {500, 424}, {16, 39}, {500, 424}, {516, 463}},
        // On a 150 % monitor the frame is larger: the made window's client came out
        // 492 x 405 and the footer would be cut.
        {"a larger frame", {-1800, 200, -1284, 663}, {492, 405}, {24, 58}, {500, 424}, {524, 482}},
        // The system at 150 % (750 x 636 made 774 x 694), a 100 % monitor: the frame is
        // smaller, the client came out 758 x 655, a strip never painted.
        {"a smaller frame", {0, 0, 774, 694}, {758, 655}, {16, 39}, {750, 636}, {766, 675}},
        // A client the system squeezed to nothing still leaves a frame of its own size.
        {"no client", {10, 10, 26, 49}, {0, 0}, {16, 39}, {500, 424}, {516, 463}},
        // A client reported larger than the window (never by the system) gives no frame.
        {"no frame", {0, 0, 100, 100}, {120, 130}, {0, 0}, {500, 424}, {500, 424}},
    };
    for (const Case& c : cases) {
        const FrameSize frame = measured_frame(c.window, c.client_as_made);
        EXPECT_EQ(frame, c.frame) << c.monitor;
        EXPECT_EQ(outer_size(frame, c.layout), c.outer) << c.monitor;
    }
}

TEST(WindowFrame, CentredInTheWorkAreaAndNeverAboveIt) {
    EXPECT_EQ(centred_in({0, 0, 1920, 1040}, {516, 463}), (Rect{702, 288, 1218, 751}));
    EXPECT_EQ(centred_in({-1920, 40, 0, 1080}, {516, 463}), (Rect{-1920 + 702, 40 + 288, -1920 + 1218, 40 + 751}));
    // The tweak editor centred by its outer size stays above the taskbar.
    EXPECT_EQ(centred_in({0, 0, 1366, 728}, {1177, 695}), (Rect{94, 16, 1271, 711}));
    // Larger than the work area: its title bar stays on the screen.
    EXPECT_EQ(centred_in({100, 50, 700, 550}, {760, 560}), (Rect{100, 50, 860, 610}));
}

// WM_GETDPISCALEDSIZE's answer: the same client with the frame grown or shrunk as
// the DPI, so the window's size across a monitor boundary is the one it keeps there.
TEST(WindowFrame, OuterSizeAtAnotherDpi) {
    EXPECT_EQ(outer_size_at_dpi({16, 39}, {500, 424}, 96, 144), (WindowSize{524, 482}));
    EXPECT_EQ(outer_size_at_dpi({24, 58}, {500, 424}, 144, 96), (WindowSize{516, 462}));
    EXPECT_EQ(outer_size_at_dpi({16, 39}, {500, 424}, 96, 96), (WindowSize{516, 463}));
    EXPECT_EQ(outer_size_at_dpi({16, 39}, {500, 424}, 0, 144), (WindowSize{516, 463}));  // unknown: as it is
}

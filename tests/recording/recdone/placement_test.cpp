#include "recording/recdone/placement.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/theme/theme.h"
#include "recording/recdone/model.h"

namespace {

bool inside(const Rect& r, std::int32_t w, std::int32_t h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left <= r.right && r.top <= r.bottom;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect united(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

std::string text_of(const Rect& r) { return fmt::format("({}, {}, {}, {})", r.left, r.top, r.right, r.bottom); }

// Everything the window draws at a client size, with thumbnails, a trim range and a
// status line: no part leaves the client; the buttons, the strip with its handles and
// the three lines at the top each keep clear of one another, and so do the trim label
// and the status line of the buttons and the strip.
void expect_whole(float scale, std::int32_t w, std::int32_t h) {
    SCOPED_TRACE(fmt::format("scale {}, client {} x {}", scale, w, h));
    RecdoneModel model;
    model.scale = scale;
    model.client_width = w;
    model.client_height = h;
    RecdoneLayout layout = layout_recdone(scale, w, h);
    model.buttons = layout.buttons;
    model.strip = layout.strip;
    model.thumbnails.push_back({std::vector<std::uint8_t>(16 * 9 * 4), 16, 9});
    model.duration = model.trim_end = 654'000'000;
    model.status = u"saved zandroval-20261216-142501-trim.mp4 \u00b7 copied";
    const RecdonePaint paint = recdone_paint(model, dark_palette);
    ASSERT_EQ(paint.buttons.size(), 5u);
    ASSERT_EQ(paint.handles.size(), 2u);
    ASSERT_TRUE(paint.trim_label && paint.status);

    struct Part {
        std::string name;
        Rect rect;
    };
    std::vector<Part> controls;
    for (const RecdoneButtonLook& b : paint.buttons) {
        controls.push_back({"button " + std::string(b.label.text.begin(), b.label.text.end()), b.rect});
        EXPECT_GT(b.rect.width(), 0);
        EXPECT_GT(b.rect.height(), 0);
    }
    controls.push_back({"strip", united(united(layout.strip, paint.handles[0]), paint.handles[1])});
    const char* lines[] = {"heading", "info", "path"};
    for (std::size_t i = 0; i < paint.texts.size(); ++i) controls.push_back({lines[i], paint.texts[i].rect});
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(inside(controls[i].rect, w, h)) << controls[i].name << " " << text_of(controls[i].rect);
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(controls[i].rect, controls[j].rect))
                << controls[i].name << " " << text_of(controls[i].rect) << " and " << controls[j].name << " "
                << text_of(controls[j].rect);
    }
    for (const Part& below : {Part{"trim label", paint.trim_label->rect}, Part{"status", paint.status->rect}}) {
        EXPECT_TRUE(inside(below.rect, w, h)) << below.name << " " << text_of(below.rect);
        for (const Part& c : controls)
            EXPECT_FALSE(overlap(below.rect, c.rect)) << below.name << " and " << c.name << " " << text_of(c.rect);
    }
}

}  // namespace

// Where the window opens and how small it may be dragged, with frames like the
// system's at each DPI: centred in the work area of the recording's monitor, cut to
// it where the design size does not fit; the minimum an outer size, never beyond the
// work area. At each opening size and at each minimum, every control is whole.
TEST(RecdonePlacement, CentredInTheRecordingsWorkAreaAndNeverLargerThanIt) {
    struct Case {
        const char* screen;
        float scale;
        FrameSize frame;
        Rect work;
        Rect opens;
        WindowSize least;
    };
    const Case cases[] = {
        {"1366 x 728 at 96 dpi", 1.0f, {16, 39}, {0, 0, 1366, 728}, {235, 109, 1131, 618}, {656, 419}},
        {"1366 x 728 at 120 dpi", 1.25f, {20, 48}, {0, 0, 1366, 728}, {123, 46, 1243, 681}, {820, 523}},
        // 705 + 58 is higher than the work area: the window is cut to it.
        {"1366 x 728 at 144 dpi", 1.5f, {24, 58}, {0, 0, 1366, 728}, {11, 0, 1355, 728}, {984, 628}},
        {"second monitor left of and above the primary",
         1.5f,
         {24, 58},
         {-1600, -140, 0, 720},
         {-1472, -92, -128, 671},
         {984, 628}},
        // Lower than the minimum too: both are the work area's.
        {"1024 x 560 at 144 dpi", 1.5f, {24, 58}, {0, 0, 1024, 560}, {0, 0, 1024, 560}, {984, 560}},
        {"work area unknown", 1.0f, {16, 39}, {}, {0, 0, 896, 509}, {656, 419}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const Rect opens = recdone_window_rect(c.scale, c.frame, c.work);
        EXPECT_EQ(opens, c.opens) << text_of(opens);
        const WindowSize least = recdone_min_track_size(c.scale, c.frame, c.work);
        EXPECT_EQ(least, c.least) << least.width << " x " << least.height;
        expect_whole(c.scale, opens.width() - c.frame.width, opens.height() - c.frame.height);
        expect_whole(c.scale, least.width - c.frame.width, least.height - c.frame.height);
    }
}

// The strip gives way to the rest; at the layout's limit (540 x 216 units) nothing
// else has moved or shrunk, and the strip is gone rather than turned inside out.
TEST(RecdonePlacement, TheStripGivesWayFirst) {
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        auto t = [scale](std::int32_t v) { return recdone_scaled(scale, v); };
        const RecdoneLayout design = layout_recdone(scale, t(880), t(470));
        for (const std::int32_t h : {t(380), t(300), t(216)}) {
            const RecdoneLayout low = layout_recdone(scale, t(540), h);
            for (std::size_t i = 0; i < 5; ++i) {
                EXPECT_EQ(low.buttons[i].rect.width(), design.buttons[i].rect.width());
                EXPECT_EQ(low.buttons[i].rect.height(), design.buttons[i].rect.height());
                EXPECT_EQ(low.buttons[i].rect.bottom, h - t(52) + t(34));
            }
            EXPECT_EQ(low.strip.top, design.strip.top);
            EXPECT_EQ(low.strip.height(), h - t(216)) << "scale " << scale;
            expect_whole(scale, t(540), h);
        }
        const RecdoneLayout none = layout_recdone(scale, t(40), t(150));
        EXPECT_EQ(none.strip.height(), 0);
        EXPECT_EQ(none.strip.width(), 0);
    }
}

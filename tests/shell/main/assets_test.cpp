/*
 * Runs run_assets against FakeAssets, which records every service call as an event string, in call
 * order. Tests can then check the sequence: create the folder, find the window, then one write and
 * one printed line per style, then the raw write. The fake capture is a 40 x 30 raster whose bytes
 * follow i*7, so two images can be compared for identity. Only the title "note" finds a window,
 * and create_result lets a test make folder creation fail.
 */
#include "shell/main/assets.h"

#include <gtest/gtest.h>

#include <map>

#include "core/base/utf.h"
#include "core/compose/compose.h"

namespace {

struct FakeAssets {
    std::vector<std::string> events;
    std::map<std::string, RasterImage> written;
    // The default value counts as success. The Errors test sets a failure.
    Status create_result = {};

    AssetsServices services() {
        AssetsServices s;
        s.create_folder = [this](const std::u16string& folder) {
            events.push_back("create " + utf16_to_utf8_lossy(folder));
            return create_result;
        };
        s.find_window = [this](std::string_view title) -> std::optional<WindowHandle> {
            events.push_back("find " + std::string(title));
            if (title == "note") return WindowHandle{4};
            return std::nullopt;
        };
        s.capture_window = [](WindowHandle) -> Result<RasterImage> {
            RasterImage image = blank_raster(40, 30);
            // The uint8_t cast wraps, so i = 37 gives 259, stored as 3.
            for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 7);
            return image;
        };
        // The "C:\abs\" prefix shows that the command uses this result both for the writes and for
        // the printed lines.
        s.file_path = [](const std::u16string& folder, std::u16string_view name) {
            return u"C:\\abs\\" + folder + u"\\" + std::u16string(name);
        };
        s.write_png = [this](const std::u16string& path, const RasterImage& image) -> Status {
            std::string name = utf16_to_utf8_lossy(path);
            events.push_back("write " + name);
            written[name] = image;
            return {};
        };
        s.print_line = [this](std::string_view line) { events.push_back(std::string(line)); };
        return s;
    }
};

TEST(Assets, EveryStyleAtScaleTwoThenTheRawCapture) {
    FakeAssets fake;
    std::vector<std::string> operands{"note", "out"};
    ASSERT_TRUE(run_assets(operands, fake.services()));

    // 2 + 7*2 + 1 = 17 events: create, find, seven write-and-print pairs, and the raw write, which
    // prints nothing.
    ASSERT_EQ(fake.events.size(), 2u + 7 * 2 + 1);
    EXPECT_EQ(fake.events[0], "create out");
    EXPECT_EQ(fake.events[1], "find note");
    const char* names[] = {"adaptive", "deep", "aurora", "slate", "paper", "pop", "none"};
    // 80 x 60 is the 40 x 30 capture at scale two. The geometry gives the canvas size expected for
    // the six styled files.
    MatteGeometry geometry = matte_geometry(80, 60, MatteParams{0, 1.0f, 2.0f, 0.1f});
    for (int i = 0; i < 7; ++i) {
        std::string path = fmt::format("C:\\abs\\out\\matte-{}.png", names[i]);
        EXPECT_EQ(fake.events[2 + 2 * i], "write " + path);
        const RasterImage& image = fake.written[path];
        // Index 6 is "none", which keeps the capture's 40 x 30.
        std::string size = i < 6 ? fmt::format("{}x{}", geometry.canvas_width, geometry.canvas_height) : "40x30";
        EXPECT_EQ(fake.events[3 + 2 * i], path + " " + size);
        EXPECT_EQ(fmt::format("{}x{}", image.width, image.height), size);
    }
    EXPECT_EQ(fake.events.back(), "write C:\\abs\\out\\raw.png");
    // The None file is the raw capture itself.
    EXPECT_TRUE(fake.written["C:\\abs\\out\\raw.png"] == fake.written["C:\\abs\\out\\matte-none.png"]);
}

TEST(Assets, Errors) {
    {
        // The folder is made before the lookup fails.
        FakeAssets fake;
        std::vector<std::string> operands{"missing", "out"};
        Status result = run_assets(operands, fake.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "no visible window matching \"missing\"");
        // The folder is made before the failed lookup, and nothing happens after it.
        EXPECT_EQ(fake.events, (std::vector<std::string>{"create out", "find missing"}));
    }
    {
        FakeAssets fake;
        fake.create_result = fail("Access is denied. (os error 5)");
        std::vector<std::string> operands{"note", "out"};
        Status result = run_assets(operands, fake.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Access is denied. (os error 5)");
        // A failed folder creation stops the command before any window lookup.
        EXPECT_EQ(fake.events, std::vector<std::string>{"create out"});
    }
}

}  // namespace

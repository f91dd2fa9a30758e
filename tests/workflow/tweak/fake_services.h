/*
 * Stands in for every outside service the tweak editor reaches. services() hands out a
 * TweakServices whose callbacks read the fields a test sets (clock, config, failure switches, OCR
 * error) and append to the fields it inspects afterwards. Every callback captures this, so the
 * world must outlive the services it gave and must not be moved or copied once services() has been
 * called.
 */
#pragma once
// Fake outside services for the tweak editor's tests: a settable clock, a settings
// record in memory, a save folder that works or fails, a clipboard and a recogniser
// that record what they were given, and the lines and error boxes shown.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_text_mask.h"
#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/config/config.h"
#include "workflow/tweak/services.h"

struct FakeTweakWorld {
    // Starts 100 seconds after the clock's epoch rather than at zero.
    TweakClock::time_point now{std::chrono::seconds(100)};
    Config config;
    // Each save appends here and leaves config as it was, so load_config keeps returning the value
    // the test set.
    std::vector<Config> saved_configs;
    bool save_fails = false;
    bool copy_fails = false;
    std::optional<Error> ocr_error;
    std::vector<std::u16string> saved_files;
    std::vector<RasterImage> saved_images;
    std::vector<std::optional<std::u16string>> copied_files;
    std::vector<RasterImage> copied_images;
    std::vector<std::u16string> opened;
    std::vector<RasterImage> recognised;
    std::vector<std::string> lines;
    std::vector<std::string> error_boxes;
    std::vector<WindowHandle> error_box_owners;
    FakeTextRasterizer text;

    TweakServices services() {
        TweakServices s;
        s.now = [this] { return now; };
        s.load_config = [this] { return config; };
        s.save_config = [this](const Config& c) { saved_configs.push_back(c); };
        s.save_folder = [](const Config& c) { return c.save_dir.value_or(u"C:\\Pictures\\Zandroval"); };
        s.save_capture_png = [this](const RasterImage& image, std::string_view style,
                                    const std::u16string& folder) -> Result<std::u16string> {
            // A failed save records nothing, and its error wraps an OS message inside "write png".
            if (save_fails) return fail(make_error("write png", make_error("Access is denied. (os error 5)")));
            // Each byte of the style name is widened to one char16_t, and saving the same style
            // twice records the same path twice.
            std::u16string path = folder + u"\\zandroval-" + std::u16string(style.begin(), style.end()) + u".png";
            saved_files.push_back(path);
            saved_images.push_back(image);
            return path;
        };
        s.copy_image_to_clipboard = [this](const RasterImage& image,
                                           const std::optional<std::u16string>& file) -> Status {
            // A failed copy records neither the image nor the file.
            if (copy_fails) return fail("open clipboard");
            copied_images.push_back(image);
            copied_files.push_back(file);
            return {};
        };
        s.open_file = [this](const std::u16string& path) { opened.push_back(path); };
        s.copy_image_text = [this](const RasterImage& image) -> Status {
            // The image is recorded before the error check, so a failing recognition still shows
            // what it was given.
            recognised.push_back(image);
            if (ocr_error) return fail(*ocr_error);
            return {};
        };
        s.print_line = [this](std::string_view line) { lines.emplace_back(line); };
        s.show_error_box = [this](WindowHandle owner, const Error& error) {
            // error_boxes and error_box_owners grow together, so entry i of each belongs to the
            // same box.
            error_boxes.push_back(one_line(error));
            error_box_owners.push_back(owner);
        };
        s.rasterize_text = text.bind();
        return s;
    }
};

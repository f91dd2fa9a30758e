#pragma once
// A tweak editor over fake services for editing scripts: a clock the test moves, a
// fake text rasteriser, recorded files, clipboard, error boxes and overlay runs. By
// default the capture is 800 x 600 under the "None" style in a 1632 x 884 client, so
// that capture point (x, y) lies at client point (293 + x, 133 + y).
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/styles/styles.h"
#include "support/fake_text_mask.h"
#include "support/test_images.h"
#include "workflow/tweak/controller.h"
#include "workflow/tweak/layout.h"
#include "workflow/tweak/preview.h"

struct FakeTweakWorld {
    TweakClock::time_point now{std::chrono::seconds(100)};
    FakeTextRasterizer text;
    Config config;
    bool save_fails = false;
    bool clipboard_fails = false;
    std::vector<std::u16string> saved;
    std::vector<std::optional<std::u16string>> copied;
    std::vector<std::u16string> opened;
    std::vector<std::string> lines;
    std::vector<std::string> error_boxes;
    int overlay_runs = 0;
    // What the next overlay run answers.
    Result<std::optional<OverlayResult>> overlay_answer = std::optional<OverlayResult>{};

    TweakServices services() {
        TweakServices s;
        s.now = [this] { return now; };
        s.load_config = [this] { return config; };
        s.save_config = [this](const Config& c) { config = c; };
        s.save_folder = [](const Config&) { return std::u16string(u"C:\\pictures"); };
        s.save_capture_png = [this](const RasterImage&, std::string_view style,
                                    const std::u16string& folder) -> Result<std::u16string> {
            if (save_fails) return fail("create file: access denied");
            std::u16string path = folder + u"\\zandroval-" + std::u16string(style.begin(), style.end()) + u".png";
            saved.push_back(path);
            return path;
        };
        s.copy_image_to_clipboard = [this](const RasterImage&, const std::optional<std::u16string>& file) -> Status {
            if (clipboard_fails) return fail("open clipboard");
            copied.push_back(file);
            return {};
        };
        s.open_file = [this](const std::u16string& path) { opened.push_back(path); };
        s.copy_image_text = [](const RasterImage&) -> Status { return fail("create OCR engine"); };
        s.print_line = [this](std::string_view line) { lines.emplace_back(line); };
        s.show_error_box = [this](const Error& e) { error_boxes.push_back(fmt::format("{:#}", e)); };
        s.rasterize_text = text.bind();
        s.run_overlay = [this] {
            ++overlay_runs;
            return overlay_answer;
        };
        return s;
    }
};

struct EditorOptions {
    std::uint32_t capture_width = 800;
    std::uint32_t capture_height = 600;
    std::size_t style = 6;  // "None"
    std::int32_t client_width = 1632;
    std::int32_t client_height = 884;
};

inline TweakEditor make_editor(FakeTweakWorld& world, EditorOptions o = {}) {
    RasterImage capture = solid(o.capture_width, o.capture_height, {40, 90, 160, 255});
    std::vector<MatteStyle> styles = build_matte_styles(capture);
    TweakEditor editor;
    editor.services = world.services();
    editor.state = make_tweak_state(std::move(capture), std::move(styles), o.style, 1.0f, o.client_width,
                                    o.client_height, dark_palette, world.now);
    tweak_resized(editor, o.client_width, o.client_height);
    (void)render_preview(editor.state, editor.services);
    return editor;
}

// The client point of a capture point, through the editor's own mapping.
inline ClientPoint at(const TweakEditor& editor, float x, float y) {
    return capture_to_client(tweak_preview_mapping(editor.state), editor.state.preview_scale, {x, y});
}

// The centre of the first control of a kind and index.
inline ClientPoint control_centre(const TweakEditor& editor, TweakCommand kind, std::uint64_t index = 0) {
    for (const Control& c : editor.state.controls)
        if (c.kind == kind && c.index == index) return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    return {-1, -1};
}

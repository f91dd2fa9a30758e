#pragma once
// A tweak editor over fake services for editing scripts: the commands' fakes (clock,
// text rasteriser, files, clipboard, error boxes) and recorded overlay runs. By
// default the capture is 800 x 600 under the "None" style in a 1632 x 884 client, so
// that capture point (x, y) lies at client point (293 + x, 133 + y).
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/styles/styles.h"
#include "support/test_images.h"
#include "workflow/tweak/fake_services.h"
#include "workflow/tweak/controller.h"
#include "workflow/tweak/layout.h"
#include "workflow/tweak/preview.h"

// The commands' fake services with the overlay of a re-shoot and the question before
// changes are thrown away added.
struct FakeEditorWorld : FakeTweakWorld {
    int overlay_runs = 0;
    // The owners of the questions asked, and what the user answers (true: Yes).
    std::vector<WindowHandle> discard_questions;
    bool discard_answer = false;
    // What the next overlay run answers.
    Result<std::optional<OverlayResult>> overlay_answer = std::optional<OverlayResult>{};

    TweakServices services() {
        TweakServices s = FakeTweakWorld::services();
        s.run_overlay = [this] {
            ++overlay_runs;
            return overlay_answer;
        };
        s.confirm_discard = [this](WindowHandle owner) {
            discard_questions.push_back(owner);
            return discard_answer;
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
    float scale = 1.0f;  // ui_scale
};

inline TweakEditor make_editor(FakeEditorWorld& world, EditorOptions o = {}) {
    RasterImage capture = solid(o.capture_width, o.capture_height, {40, 90, 160, 255});
    std::vector<MatteStyle> styles = build_matte_styles(capture);
    TweakEditor editor;
    editor.services = world.services();
    editor.state = make_tweak_state(std::move(capture), std::move(styles), o.style, o.scale, o.client_width,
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

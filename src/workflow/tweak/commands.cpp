/*
 * Carries out the editor's panel and key commands on TweakState and reports what the window must
 * do as TweakEffects. run_tweak_command checks each index against its table before dispatching.
 * Style, tool and annotation changes re-render the preview through render_preview and then ask for
 * a repaint. The finishing commands export the picture, save it and, for Copy, put it on the
 * clipboard through TweakServices, then either close or return an error that keeps the editor
 * open. Every outside effect goes through services; nothing here touches the window.
 */
#include "workflow/tweak/commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "workflow/tweak/export.h"
#include "workflow/tweak/preview.h"
#include "workflow/tweak/tables.h"

namespace {

TweakEffects repaint() {
    TweakEffects effects;
    effects.repaint = true;
    return effects;
}

TweakEffects closing() {
    TweakEffects effects;
    effects.close = true;
    return effects;
}

TweakEffects render_and_repaint(TweakState& state, const TweakServices& services) {
    // A preview that cannot be composed keeps its last picture; the window still
    // repaints what it has.
    (void)render_preview(state, services);
    return repaint();
}

// The annotation the colour and size buttons change: the text being typed, else the
// selected one.
std::optional<std::size_t> style_target(const TweakState& state) {
    // Editing takes precedence over selection; both are indices into annotations.
    return state.editing ? state.editing : state.selected;
}

TweakEffects set_colour(TweakState& state, const TweakServices& services, std::size_t index) {
    // The choice is remembered for new annotations even when nothing is targeted, and then only a
    // repaint is needed.
    state.colour_index = index;
    const std::optional<std::size_t> target = style_target(state);
    if (!target) return repaint();
    // A stale index changes no annotation, but the preview is still re-rendered.
    if (*target < state.annotations.size()) state.annotations[*target].color = std::uint32_t(index);
    return render_and_repaint(state, services);
}

TweakEffects set_size(TweakState& state, const TweakServices& services, std::size_t index) {
    state.size_index = index;
    const std::optional<std::size_t> target = style_target(state);
    if (!target) return repaint();
    // Stores the factor looked up from the index, whereas color stores the index itself.
    if (*target < state.annotations.size()) state.annotations[*target].size = size_factor(index);
    return render_and_repaint(state, services);
}

TweakEffects undo(TweakState& state, const TweakServices& services) {
    // An empty text discarded here counts as nothing: the annotation before it goes too.
    end_text_edit(state);
    if (!state.annotations.empty()) {
        // The kind is read before removal, since the annotation is gone afterwards.
        const bool step = std::holds_alternative<annotation::Step>(state.annotations.back().kind);
        remove_annotation(state, state.annotations.size() - 1);
        // Giving back the step's number keeps numbering contiguous. The max keeps it at least 1:
        // next_step 1 gives 0, which is raised to 1.
        if (step) state.next_step = std::max<std::uint32_t>(state.next_step - 1, 1);
    }
    state.selected.reset();
    state.hovered.reset();
    return render_and_repaint(state, services);
}

TweakEffects clear(TweakState& state, const TweakServices& services) {
    while (!state.annotations.empty()) remove_annotation(state, state.annotations.size() - 1);
    // The editing state is dropped directly rather than through end_text_edit, because every
    // annotation is already gone. Step numbering restarts at 1.
    state.editing.reset();
    state.edit_began_with.reset();
    state.selected.reset();
    state.hovered.reset();
    state.next_step = 1;
    return render_and_repaint(state, services);
}

// A failure keeps the editor open and says so in the error box, with the text of its
// line: a tray program's standard error is seen by no one.
TweakEffects recognize_text(const TweakState& state, const TweakServices& services) {
    TweakEffects effects;
    // Text is recognised from the plain capture, not from the styled export.
    if (Status copied = services.copy_image_text(state.capture); !copied) {
        services.print_line(fmt::format("ocr failed: {:#}", copied.error()));
        // The error returned here carries the "ocr failed" context and is shown by the caller,
        // while the printed line goes to standard error.
        effects.error = std::move(copied).error().context("ocr failed");
    }
    return effects;
}

// Nothing was produced: the editor stays open with its edits and says why.
TweakEffects save_failed(const TweakServices& services, Error error) {
    services.print_line(fmt::format("save failed: {:#}", error));
    TweakEffects effects;
    effects.error = std::move(error).context("save failed");
    return effects;
}

TweakEffects finish(TweakState& state, const TweakServices& services, TweakCommand kind) {
    // The config is loaded fresh for each finish, so the folder and last_style start from the
    // current settings.
    const Config config = services.load_config();
    Result<RasterImage> picture = render_export(state, config, services.rasterize_text);
    if (!picture) return save_failed(services, std::move(picture).error());
    const std::u16string folder = services.save_folder(config);
    // The save is attempted before the command kinds diverge, so Copy also writes a file.
    Result<std::u16string> saved = services.save_capture_png(*picture, chosen_style(state).name, folder);
    if (kind == TweakCommand::CopyAndClose) {
        // The clipboard gets the saved path only when the file was written.
        const Status copied = services.copy_image_to_clipboard(*picture, saved ? std::optional(*saved) : std::nullopt);
        // Copy fails only when both the file and the clipboard failed; the error reported is the
        // save's.
        if (!saved && !copied) return save_failed(services, std::move(saved).error());
        Config updated = config;
        updated.last_style = state.style_index;
        // last_style is written only on this path; Save and Editor close without touching the
        // config.
        services.save_config(updated);
        return closing();
    }
    if (!saved) return save_failed(services, std::move(saved).error());
    // The editor closes after asking to open the file; whatever open_file does has no effect on
    // the result.
    if (kind == TweakCommand::OpenInEditor) services.open_file(*saved);
    return closing();
}

}  // namespace

TweakEffects run_tweak_command(TweakState& state, const TweakServices& services, TweakCommand kind, std::size_t index) {
    switch (kind) {
    case TweakCommand::SetStyle:
        // An out-of-range index returns no effects at all, not even a repaint.
        if (index >= state.matte_styles.size()) return {};
        state.style_index = index;
        return render_and_repaint(state, services);
    case TweakCommand::SetAspect:
        if (index >= aspect_choices.size()) return {};
        state.aspect_index = index;
        return render_and_repaint(state, services);
    // The padding slider is driven by pointer presses and moves in the controller, so as a command
    // it does nothing.
    case TweakCommand::PaddingSlider: return {};
    case TweakCommand::ToggleTool:
        if (index >= tool_labels.size()) return {};
        // A pending text edit is ended before the tool changes.
        end_text_edit(state);
        // Choosing the tool that is already armed disarms it.
        if (state.tool == index) {
            state.tool.reset();
        } else {
            state.tool = index;
        }
        return render_and_repaint(state, services);
    case TweakCommand::SetColour:
        if (index >= colour_count) return {};
        return set_colour(state, services, index);
    case TweakCommand::SetSize:
        if (index >= size_factors.size()) return {};
        return set_size(state, services, index);
    case TweakCommand::Undo: return undo(state, services);
    case TweakCommand::Clear: return clear(state, services);
    case TweakCommand::RecognizeText: return recognize_text(state, services);
    case TweakCommand::CopyAndClose:
    case TweakCommand::SaveAndClose:
    case TweakCommand::OpenInEditor: return finish(state, services, kind);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

#pragma once
// The tweak editor: an ordinary, resizable application window in which the user
// refines one capture (matte style, padding, aspect ratio, annotations, text
// recognition) and finishes by copying, saving or opening the result. It runs its own
// message loop on the main thread; either global hotkey shoots again through the
// capture overlay. Windows only.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "core/styles/styles.h"
#include "workflow/overlay/overlay.h"
#include "workflow/tweak/services.h"

// The window message the editor's loop posts to its window for a hotkey.
inline constexpr unsigned tweak_wm_reshoot = 0x42A;  // WM_USER + 42

// Opens the editor on the monitor with the capture and the styles (picker order,
// never empty; start below their count) and returns when its window is gone: the
// overlay's selection of a re-shoot, or nothing when it was closed any other way (its
// commands have produced their files and clipboard contents by then). Fails when
// the window cannot be made.
Result<std::optional<OverlayResult>> run_tweak_editor(RasterImage capture, std::vector<MatteStyle> styles,
                                                      std::size_t start_style, MonitorHandle monitor);

// The same over the given services.
Result<std::optional<OverlayResult>> run_tweak_editor_with(TweakServices services, RasterImage capture,
                                                           std::vector<MatteStyle> styles, std::size_t start_style,
                                                           MonitorHandle monitor);

#pragma once
// The picker window: a rounded topmost strip of one preview per matte style near
// the bottom of a monitor; it returns the user's choice and saves nothing itself.
// Windows only (picker_win.cpp); its decisions live in model.h.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "core/styles/styles.h"
#include "workflow/picker/model.h"

// A request to shoot again (WM_USER + 41), posted by the picker's loop for a hotkey.
inline constexpr std::uint32_t WM_SNIP_AGAIN = 0x429;

// Shows the previews (one per style, in style order) with tile `start` selected on
// the monitor, runs the window's own message loop and returns the answer; Cancel
// when the window closed without one. Errors: "monitor info" over the system
// error, or the system error of a failed window creation.
Result<PickerOutcome> run_picker(std::vector<RasterImage> previews, const std::vector<MatteStyle>& styles,
                                 std::size_t start, MonitorHandle monitor);

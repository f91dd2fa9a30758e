#pragma once
// "--spike-dpi <title>": an experiment on whether a window honours a synthetic DPI
// change. The window is told its DPI doubled (with a doubled suggested rectangle),
// captured before and after, told the old DPI again, and the two captures are saved
// for a look by eye. The platform comes in as services.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct SpikeRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const SpikeRect&, const SpikeRect&) = default;
};

struct SpikeServices {
    // The window's DPI.
    std::function<std::uint32_t()> window_dpi;
    // The window's rectangle; an error carries the system's last error.
    std::function<Result<SpikeRect>()> window_rect;
    std::function<Result<RasterImage>()> capture;
    // WM_DPICHANGED with the DPI in both halves and the suggested rectangle, sent
    // with a time-out; its result does not matter.
    std::function<void(std::uint32_t dpi, const SpikeRect& suggested)> send_dpi_changed;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The temporary folder.
    std::function<std::u16string()> temp_folder;
    // Creates a folder with its parents.
    std::function<Status(const std::u16string& folder)> create_folder;
    std::function<Status(const std::u16string& path, const RasterImage& image)> write_png;
    std::function<void(std::string_view line)> print_line;
};

// The window's files are named after its title: the ASCII letters and digits, in
// order, at most 20 of them.
std::string spike_file_stem(std::string_view title);

// The verdict from the capture widths before and after the doubled DPI.
std::string_view spike_verdict(std::uint32_t before, std::uint32_t after);

// Runs the experiment on the window the services reach; title is the one typed,
// shown as it is at the start of every line.
Status run_spike_dpi(std::string_view title, const SpikeServices& services);

// --- Windows ---

// The experiment on a real window (its DPI, GetWindowRect, a window
// capture and SendMessageTimeoutW of WM_DPICHANGED); the files go to the
// temporary folder's "zandroval-spike".
Status spike_dpi(WindowHandle window, std::string_view title);

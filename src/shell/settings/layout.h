#pragma once
// The settings window's geometry: its thirteen controls and the texts it paints,
// in 96-dpi units scaled by the system DPI. Pure arithmetic.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/handles.h"

// What a control does. Only ever grows at the end.
enum class SettingsAction : std::uint32_t {
    ChangeSaveFolder = 0,
    OpenSaveFolder = 1,
    ChangeVideoFolder = 2,
    OpenVideoFolder = 3,
    SetExportScale = 4,
    StartWithWindows = 5,
    CapturePrintScreen = 6,
    SaveGif = 7,
    RecordingAudio = 8,
};

struct SettingsControl {
    // Client pixels, half-open.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    SettingsAction action = SettingsAction::ChangeSaveFolder;
    std::uint32_t arg = 0;  // the export scale of a SetExportScale button
    std::string value;      // the record_audio value of a RecordingAudio button
    bool contains(std::int32_t x, std::int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    Rect rect() const { return {left, top, right, bottom}; }
    friend bool operator==(const SettingsControl&, const SettingsControl&) = default;
};

// The scale of the settings window's units: the system DPI over 96.
float settings_ui_scale(std::uint32_t system_dpi);
// A size in 96-dpi units as pixels: n x scale truncated toward zero, saturated to
// the signed 32-bit range; not-a-number gives 0.
std::int32_t scaled(float ui_scale, std::int32_t n);

struct SettingsLayout {
    std::int32_t client_width = 0;          // scaled(500)
    std::int32_t client_height = 0;         // scaled(424)
    std::int32_t margin = 0;                // scaled(24)
    std::vector<SettingsControl> controls;  // the thirteen, in hit-test order
};

SettingsLayout settings_layout(float ui_scale);

// The position of the first control containing the point, or -1.
std::int32_t settings_hit_test(const std::vector<SettingsControl>& controls, std::int32_t x, std::int32_t y);

// The rectangles of the painted texts.
struct SettingsTextRects {
    Rect save_title;
    Rect save_path;
    Rect video_title;
    Rect video_path;
    Rect export_title;
    Rect audio_label;
    Rect footer;
};
SettingsTextRects settings_text_rects(float ui_scale, std::int32_t client_width, std::int32_t client_height);

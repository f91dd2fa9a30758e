#pragma once
// The "Recording saved" window's model: its state apart from the platform handles,
// the texts it shows, the trim handles' rules and what the mouse and the buttons do.
// Every outside effect goes through a record of services, so tests drive it with
// fakes; the window procedure carries out the effects a handler returns.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/theme/theme.h"
#include "recording/recdone/layout.h"
#include "recording/trim/trim.h"

// Handles stay at least this far apart (0.3 s in 100 ns units) where the duration
// allows it.
inline constexpr std::int64_t recdone_min_trim = 3'000'000;

// Which trim handle the mouse holds. Stored as one byte.
enum class RecdoneDrag : std::uint8_t { Start = 0, End = 1, None = 2 };

// What the window needs from outside.
struct RecdoneServices {
    std::function<Result<RecordingProbe>(const std::u16string& path, std::uint32_t strip_width,
                                         std::uint32_t strip_height)>
        probe;
    std::function<Status(const std::u16string& source, const std::u16string& destination, std::int64_t start,
                         std::int64_t end)>
        trim;
    // The file's length in bytes; none when it cannot be read.
    std::function<std::optional<std::uint64_t>(const std::u16string& path)> file_size;
    std::function<void(const std::u16string& path)> open_file;
    std::function<void(const std::u16string& path)> show_in_folder;
    // A file drop of one file on the clipboard.
    std::function<Status(const std::u16string& path)> copy_file;
    // Deletes a file; a file that is already gone is no failure.
    std::function<Status(const std::u16string& path)> delete_file;
};

struct RecdoneModel {
    std::u16string mp4_path;
    std::u16string info_text;
    std::vector<RecdoneButton> buttons;
    std::vector<Thumbnail> thumbnails;  // empty when the probe failed
    std::optional<std::u16string> gif_path;
    std::optional<std::u16string> status;
    std::int64_t duration = 0;  // 100 ns units; 0 when the probe failed
    Rect strip;
    std::int64_t trim_start = 0;
    std::int64_t trim_end = 0;
    std::int32_t hover = -1;
    float scale = 1;
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
    RecdoneDrag drag = RecdoneDrag::None;
};

// "{mm}:{ss}   ·   {frames} frames   ·   {size:.1} MB", and "   ·   + GIF" when a GIF
// was written. Minutes are at least two digits and never cut.
std::u16string recdone_info_text(std::uint64_t seconds, std::uint32_t frames_written, double size_mb, bool with_gif);
// "trim  {mm}:{ss} – {mm}:{ss}   ({n}s)", n at least 1.
std::u16string recdone_trim_label(std::int64_t trim_start, std::int64_t trim_end);
// The trimmed copy's path: "{stem}-trim.mp4" in the recording's folder.
std::u16string recdone_trim_destination(const std::u16string& mp4_path);
// The text after the last path separator (\ or /).
std::u16string recdone_file_name(const std::u16string& path);

// The model as the window opens: the layout for the initial client size, the probe
// for its strip (an error leaves no thumbnails and a zero duration), the file size
// for the information line.
RecdoneModel make_recdone_model(const RecdoneServices& services, float scale, std::u16string mp4_path,
                                std::optional<std::u16string> gif_path, std::uint32_t frames_written,
                                std::uint64_t seconds);

// The handle rules for a pointer time.
void recdone_move_start(RecdoneModel& model, std::int64_t time);
void recdone_move_end(RecdoneModel& model, std::int64_t time);

// What the window does after a handler.
enum class RecdoneRepaint : std::uint8_t { None, Whole, Area };
struct RecdoneEffects {
    RecdoneRepaint repaint = RecdoneRepaint::None;  // InvalidateRect, never erasing
    Rect area{};                                    // for Area
    bool close = false;                             // DestroyWindow
    bool capture_mouse = false;                     // SetCapture
    bool release_mouse = false;                     // ReleaseCapture
    // Paint the status now, then run recdone_save_trim and repaint the whole window.
    bool save_trim = false;
    friend bool operator==(const RecdoneEffects&, const RecdoneEffects&) = default;
};

// A new client size: the layout follows. False (nothing changes) for a zero width
// or height; the window then repaints with erasing.
bool recdone_resized(RecdoneModel& model, std::int32_t width, std::int32_t height);
// WM_MOUSEMOVE: the hover test, or a drag step while a handle is held.
RecdoneEffects recdone_moved(RecdoneModel& model, std::int32_t x, std::int32_t y);
// WM_LBUTTONDOWN: grabs the nearer handle when the point lies on the strip, widened
// by 8 pixels left and right and 6 up and down.
RecdoneEffects recdone_pressed(RecdoneModel& model, std::int32_t x, std::int32_t y);
// WM_LBUTTONUP: ends a drag, or acts for the button under the point.
RecdoneEffects recdone_released(RecdoneModel& model, const RecdoneServices& services, std::int32_t x, std::int32_t y);
// WM_CAPTURECHANGED for another window (or none): a drag under way ends as its release
// would, without a button acting and without releasing the mouse; otherwise nothing.
RecdoneEffects recdone_capture_lost(RecdoneModel& model);
// WM_KEYDOWN: Esc closes the window; other keys do nothing.
inline constexpr std::uint32_t recdone_vk_escape = 0x1B;
RecdoneEffects recdone_key(std::uint32_t vk);
// Save trim's work, after "trimming…" has been painted: the trim on this thread,
// then the copy on the clipboard and the outcome on the status line.
void recdone_save_trim(RecdoneModel& model, const RecdoneServices& services);

// --- Painting ---

enum class RecdoneFont : std::uint8_t { Button, Small, Heading };

struct RecdoneText {
    RecdoneFont font = RecdoneFont::Small;
    std::uint32_t colour = 0;  // COLORREF
    Rect rect;
    std::u16string text;
    bool centred = false;       // DT_CENTER
    bool end_ellipsis = false;  // DT_END_ELLIPSIS
    friend bool operator==(const RecdoneText&, const RecdoneText&) = default;
};

// One thumbnail's place in the strip: drawn at x, dest pixels wide and the strip's
// height high, from the thumbnail's first source_width columns (the last one is cut,
// not squeezed).
struct RecdoneThumbPlace {
    std::size_t index = 0;
    std::int32_t x = 0;
    std::int32_t dest = 0;
    std::int32_t source_width = 0;
    friend bool operator==(const RecdoneThumbPlace&, const RecdoneThumbPlace&) = default;
};

struct RecdoneButtonLook {
    Rect rect;
    std::uint32_t fill = 0;
    std::uint32_t pen = 0;
    RecdoneText label;
    friend bool operator==(const RecdoneButtonLook&, const RecdoneButtonLook&) = default;
};

// Everything one paint draws over the background fill, in order: the heading, the
// information line and the path; then, when there are thumbnails and a duration, the
// thumbnails, the shades over the parts outside the trim range (background at alpha
// 165), the two handles (accent) and the trim label; the status; the buttons.
struct RecdonePaint {
    std::vector<RecdoneText> texts;
    std::vector<RecdoneThumbPlace> thumbnails;
    std::vector<Rect> shades;
    std::vector<Rect> handles;
    std::optional<RecdoneText> trim_label;
    std::optional<RecdoneText> status;
    std::vector<RecdoneButtonLook> buttons;
    std::int32_t corner = 0;  // the buttons' corner ellipse
};

RecdonePaint recdone_paint(const RecdoneModel& model, const Palette& palette);

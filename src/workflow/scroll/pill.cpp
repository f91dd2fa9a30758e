/*
 * Places the progress pill and builds its text; the pill window and the capture loop use these.
 */
#include "workflow/scroll/pill.h"

PillOrigin scroll_pill_origin(const Rect& work) {
    // 64-bit, then back: any work area's coordinates give a 32-bit answer.
    const std::int64_t width = std::int64_t(work.right) - work.left;
    // A work area from 0 to 1920 wide at top 0 puts the pill at (840, 40).
    return {std::int32_t(work.left + (width - scroll_pill_width) / 2), std::int32_t(std::int64_t(work.top) + 40)};
}

std::u16string scroll_pill_text(std::optional<std::uint32_t> stitched_height) {
    std::u16string text = u"Scrolling capture\u2026";
    if (!stitched_height) return text;
    text += u"  ";
    for (char c : std::to_string(*stitched_height)) text += char16_t(c);
    return text + u" px";
}

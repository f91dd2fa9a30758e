// The text mask through real GDI. Wine has no "Segoe UI" (Liberation Sans stands
// in), so these check the mask's geometry and grey levels, never glyph pixels.
#include "core/annotate/text_mask_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The text's extent measured independently of DrawTextW, with the same font.
SIZE text_extent(const std::wstring& text, int pixel_height) {
    // A memory DC compatible with the screen, used only to select the font and measure; it is
    // deleted before returning.
    HDC dc = CreateCompatibleDC(nullptr);
    // A negative height asks for the character height in pixels rather than the cell height, so
    // pixel_height means the same thing here as in the call under test.
    HFONT font = CreateFontW(-pixel_height, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
    // The previous font goes back into the DC before ours is deleted, because a font must not be
    // deleted while it is still selected.
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

bool has_ink(const TextMask& mask) {
    for (std::uint8_t v : mask.coverage)
        if (v != 0) return true;
    return false;
}

TEST(RenderTextMask, SizeIsTheTextPlusMarginsAndInkStaysInside) {
    struct Case {
        const char* text;
        const wchar_t* wide;
        int height;
    };
    const Case cases[] = {{"Hello", L"Hello", 21}, {"the bug is here", L"the bug is here", 12}, {"12", L"12", 16}};
    for (const Case& c : cases) {
        const std::optional<TextBitmap> bitmap = render_text_bitmap(c.text, c.height);
        ASSERT_TRUE(bitmap.has_value()) << c.text;
        const SIZE extent = text_extent(c.wide, c.height);
        // The bitmap is the measured extent plus four margin columns and two margin rows, the same
        // rule text_mask_size applies to positive sizes.
        EXPECT_EQ(bitmap->size.width, extent.cx + 4) << c.text;
        EXPECT_EQ(bitmap->size.height, extent.cy + 2) << c.text;

        const std::optional<TextMask> mask = render_text_mask(c.text, c.height);
        ASSERT_TRUE(mask.has_value());
        // Coverage must hold exactly one byte per mask pixel, row by row, or the indexing below
        // would run past its end.
        ASSERT_EQ(mask->coverage.size(), std::size_t(mask->width) * std::size_t(mask->height));
        EXPECT_TRUE(has_ink(*mask)) << c.text;
        // Only the two left columns and the top row are checked for being inkless; the right and
        // bottom margins are not checked.
        for (std::int32_t y = 0; y < mask->height; ++y)
            for (std::int32_t x = 0; x < mask->width; ++x)
                if (x < 2 || y < 1) {
                    ASSERT_EQ(mask->coverage[std::size_t(y * mask->width + x)], 0) << c.text << " at " << x << "," << y;
                }
        // White on black with grey anti-aliasing: every pixel is a grey level.
        for (std::size_t i = 0; i < bitmap->bgrx.size(); i += 4) {
            // Blue and green are each compared with red, so any coloured fringe from subpixel
            // smoothing fails the test.
            ASSERT_EQ(bitmap->bgrx[i], bitmap->bgrx[i + 2]) << c.text << " pixel " << i / 4;
            ASSERT_EQ(bitmap->bgrx[i + 1], bitmap->bgrx[i + 2]) << c.text << " pixel " << i / 4;
        }
    }
}

TEST(RenderTextMask, EmptyTextGivesAnInklessMinimumWidthMask) {
    const std::optional<TextMask> mask = render_text_mask("", 20);
    ASSERT_TRUE(mask.has_value());
    // Empty text still gives width 5, the one-pixel minimum plus four margin columns; the height
    // is only held to at least 3, the minimum plus two rows.
    EXPECT_EQ(mask->width, 5);
    EXPECT_GE(mask->height, 3);
    EXPECT_FALSE(has_ink(*mask));
}

TEST(RenderTextMask, AmpersandIsDrawnNotTakenAsAPrefix) {
    const std::optional<TextMask> ampersand = render_text_mask("&", 20);
    ASSERT_TRUE(ampersand.has_value());
    EXPECT_TRUE(has_ink(*ampersand));
    // A lone ampersand has to be measured and drawn as a glyph, not dropped as a prefix marker
    // that leaves only the margins.
    EXPECT_EQ(ampersand->width, text_extent(L"&", 20).cx + 4);

    const std::optional<TextMask> with = render_text_mask("Q&A", 20);
    const std::optional<TextMask> without = render_text_mask("QA", 20);
    ASSERT_TRUE(with.has_value() && without.has_value());
    EXPECT_EQ(with->width, text_extent(L"Q&A", 20).cx + 4);
    // If & were taken as a prefix, Q&A would draw as an underlined QA about as wide as QA; needing
    // more than four extra columns shows that the ampersand itself took up space.
    EXPECT_GT(with->width, without->width + 4);
}

}  // namespace

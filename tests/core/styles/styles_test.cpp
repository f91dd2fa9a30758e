#include "core/styles/styles.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

namespace {

RasterImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a = 255) {
    RasterImage image = blank_raster(w, h);
    for (std::size_t k = 0; k < image.pixels.size(); k += 4) {
        image.pixels[k] = r;
        image.pixels[k + 1] = g;
        image.pixels[k + 2] = b;
        image.pixels[k + 3] = a;
    }
    return image;
}

void set_pixel(RasterImage& image, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> rgba) {
    std::memcpy(image.row(y) + std::size_t(x) * 4, rgba.data(), 4);
}

void expect_colour(const MatteColor& c, float r, float g, float b, const char* what) {
    // The expected values are the exact results rounded to six decimals.
    EXPECT_NEAR(c.r, r, 5.1e-7) << what;
    EXPECT_NEAR(c.g, g, 5.1e-7) << what;
    EXPECT_NEAR(c.b, b, 5.1e-7) << what;
}

const MatteFill::Gradient& gradient_of(const MatteStyle& style) {
    return std::get<MatteFill::Gradient>(style.fill.value);
}

}  // namespace

TEST(MatteStyles, SevenStylesInPickerOrder) {
    const std::vector<MatteStyle> styles = build_matte_styles(solid(80, 40, 200, 40, 40));
    ASSERT_EQ(styles.size(), matte_style_count);
    const char* names[] = {"Adaptive", "Deep", "Aurora", "Slate", "Paper", "Pop", "None"};
    for (std::size_t i = 0; i < styles.size(); ++i) EXPECT_EQ(styles[i].name, names[i]) << i;
    for (std::size_t i : {0, 1, 3, 4, 5})
        EXPECT_TRUE(std::holds_alternative<MatteFill::Gradient>(styles[i].fill.value)) << i;
    EXPECT_TRUE(std::holds_alternative<MatteFill::Blobs>(styles[2].fill.value));
    EXPECT_TRUE(styles[6].fill.is_none());
    const auto& aurora = std::get<MatteFill::Blobs>(styles[2].fill.value);
    ASSERT_EQ(aurora.blobs.size(), 3u);
    const float places[3][3] = {{0.12f, 0.15f, 0.60f}, {0.88f, 0.22f, 0.52f}, {0.50f, 0.98f, 0.55f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(aurora.blobs[k].x, places[k][0]);
        EXPECT_EQ(aurora.blobs[k].y, places[k][1]);
        EXPECT_EQ(aurora.blobs[k].radius, places[k][2]);
    }
}

TEST(MatteStyles, DerivedColoursFollowTheCapturesHue) {
    // A pure green capture: dominant hue 120.
    const std::vector<MatteStyle> styles = build_matte_styles(solid(128, 96, 0, 255, 0));
    EXPECT_EQ(gradient_of(styles[0]).from, hsl_to_rgb(106.0f, 0.58f, 0.66f));
    EXPECT_EQ(gradient_of(styles[1]).to, hsl_to_rgb(90.0f, 0.55f, 0.12f));
    const auto& aurora = std::get<MatteFill::Blobs>(styles[2].fill.value);
    EXPECT_EQ(aurora.base, hsl_to_rgb(120.0f, 0.35f, 0.15f));
    const MatteColor third = hsl_to_rgb(285.0f, 0.36f, 0.26f);
    EXPECT_EQ((MatteColor{aurora.blobs[2].r, aurora.blobs[2].g, aurora.blobs[2].b}), third);
    EXPECT_EQ(gradient_of(styles[5]).to, hsl_to_rgb(320.0f, 0.68f, 0.34f));
}

// An empty capture has no hue, so every derived colour comes from the fallback 232.
TEST(MatteStyles, FallbackHueColours) {
    const std::vector<MatteStyle> styles = build_matte_styles(RasterImage{});
    expect_colour(gradient_of(styles[0]).from, 0.462800f, 0.607413f, 0.857200f, "Adaptive from");
    expect_colour(gradient_of(styles[0]).to, 0.358400f, 0.192000f, 0.608000f, "Adaptive to");
    expect_colour(gradient_of(styles[1]).from, 0.174000f, 0.165000f, 0.435000f, "Deep from");
    expect_colour(gradient_of(styles[1]).to, 0.054000f, 0.137600f, 0.186000f, "Deep to");
    const auto& aurora = std::get<MatteFill::Blobs>(styles[2].fill.value);
    expect_colour(aurora.base, 0.097500f, 0.111500f, 0.202500f, "Aurora base");
    const float blobs[3][3] = {
        {0.479933f, 0.161000f, 0.759000f}, {0.160000f, 0.640000f, 0.616000f}, {0.353600f, 0.281840f, 0.166400f}};
    for (int k = 0; k < 3; ++k)
        expect_colour({aurora.blobs[k].r, aurora.blobs[k].g, aurora.blobs[k].b}, blobs[k][0], blobs[k][1], blobs[k][2],
                      "Aurora blob");
    expect_colour(gradient_of(styles[5]).from, 0.840400f, 0.510560f, 0.319600f, "Pop from");
    expect_colour(gradient_of(styles[5]).to, 0.478720f, 0.571200f, 0.108800f, "Pop to");
}

// Slate and Paper do not depend on the capture; their from colours are pinned to the bit.
TEST(MatteStyles, FixedStylesAreBitExactForEveryCapture) {
    for (const RasterImage& capture : {RasterImage{}, solid(100, 70, 20, 200, 30)}) {
        const std::vector<MatteStyle> styles = build_matte_styles(capture);
        const MatteFill::Gradient& slate = gradient_of(styles[3]);
        const MatteFill::Gradient& paper = gradient_of(styles[4]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(slate.from.r), 0x3E5844D0u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(slate.from.g), 0x3E69F6A9u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(slate.from.b), 0x3E89A027u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(paper.from.r), 0x3F78A090u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(paper.from.g), 0x3F76B73Au);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(paper.from.b), 0x3F72E48Eu);
        expect_colour(slate.to, 0.077400f, 0.084960f, 0.102600f, "Slate to");
        expect_colour(paper.to, 0.837600f, 0.851040f, 0.882400f, "Paper to");
        expect_colour(slate.from, 0.211200f, 0.228480f, 0.268800f, "Slate from");
        expect_colour(paper.from, 0.971200f, 0.963733f, 0.948800f, "Paper from");
    }
}

TEST(MatteStyles, HslToRgbStepsAndWrapping) {
    // "Adaptive"'s from colour at the fallback hue: chroma 0.3944, m 0.4628 as the
    // float steps give them (m is the red channel, m + chroma the blue one).
    const MatteColor from = hsl_to_rgb(232.0f - 14.0f, 0.58f, 0.66f);
    const float chroma = (1.0f - std::fabs(2.0f * 0.66f - 1.0f)) * 0.58f;
    const float m = 0.66f - chroma / 2.0f;
    EXPECT_EQ(from.r, m);
    EXPECT_EQ(from.b, chroma + m);
    // Hues wrap: d = 350 gives "Adaptive"'s to colour the hue 22; negative hues add 360.
    EXPECT_EQ(hsl_to_rgb(350.0f + 32.0f, 0.52f, 0.40f), hsl_to_rgb(22.0f, 0.52f, 0.40f));
    EXPECT_EQ(hsl_to_rgb(-55.0f, 0.6f, 0.4f), hsl_to_rgb(305.0f, 0.6f, 0.4f));
    // Each sector's channel order, on the six primaries and secondaries.
    struct Case {
        float hue;
        MatteColor rgb;
    };
    const Case cases[] = {{0, {1, 0, 0}},   {60, {1, 1, 0}},  {120, {0, 1, 0}}, {180, {0, 1, 1}},
                          {240, {0, 0, 1}}, {300, {1, 0, 1}}, {360, {1, 0, 0}}};
    for (const Case& c : cases) EXPECT_EQ(hsl_to_rgb(c.hue, 1.0f, 0.5f), c.rgb) << c.hue;
}

TEST(MatteStyles, DominantHueFallsBackTo232) {
    RasterImage few_green = solid(64, 64, 128, 128, 128);
    for (std::uint32_t x = 0; x < 6; ++x) set_pixel(few_green, x, 0, {0, 255, 0, 255});  // weight 6.0
    struct Case {
        const char* what;
        RasterImage image;
    };
    const Case cases[] = {
        {"zero width", blank_raster(0, 10)},
        {"transparent", blank_raster(64, 64)},
        {"alpha 199", solid(64, 64, 255, 0, 0, 199)},
        {"grey", solid(64, 64, 90, 90, 90)},
        // S comes out as exactly 0.25 in floats: not counted.
        {"saturation 0.25", solid(64, 64, 30, 30, 50)},
        {"too dark", solid(64, 64, 30, 0, 0)},
        {"too light", solid(64, 64, 255, 230, 230)},
        {"weight exactly 6", few_green},
    };
    for (const Case& c : cases) EXPECT_EQ(find_dominant_hue(c.image), 232.0f) << c.what;
    EXPECT_EQ(find_dominant_hue(matte_thumbnail(blank_raster(0, 0))), 232.0f);
}

TEST(MatteStyles, DominantHueIsTheHeaviestBinsMean) {
    // Pure colours weigh 1 each (S = 1, L = 0.5).
    RasterImage image = solid(64, 64, 128, 128, 128);
    for (std::uint32_t x = 0; x < 7; ++x) set_pixel(image, x, 0, {0, 255, 0, 255});  // 120, bin 8
    EXPECT_EQ(find_dominant_hue(image), 120.0f);
    // An equal weight in a lower bin loses the tie; in a higher bin it wins.
    RasterImage tie_low = image;
    for (std::uint32_t x = 0; x < 7; ++x) set_pixel(tie_low, x, 1, {255, 0, 0, 255});  // 0, bin 0
    EXPECT_EQ(find_dominant_hue(tie_low), 120.0f);
    RasterImage tie_high = image;
    for (std::uint32_t x = 0; x < 7; ++x) set_pixel(tie_high, x, 1, {0, 0, 255, 255});  // 240, bin 16
    EXPECT_EQ(find_dominant_hue(tie_high), 240.0f);
    // Two hues of one bin (120 and 127.5) average by weight: (7 * 120 + 7 * 127.5) / 14.
    RasterImage mixed = image;
    for (std::uint32_t x = 0; x < 7; ++x) set_pixel(mixed, x, 2, {0, 255, 32, 255});
    const float h6 = (32.0f / 255.0f - 0.0f) / 1.0f + 2.0f;
    const float second = std::fmod(h6 * 60.0f, 360.0f);
    EXPECT_FLOAT_EQ(find_dominant_hue(mixed), (7.0f * 120.0f + 7.0f * second) / 14.0f);
    // A hue just under 360 (red with a little blue) lands in bin 23 and stays below 360.
    const float red_blue = find_dominant_hue(solid(64, 64, 255, 0, 10));
    EXPECT_GT(red_blue, 345.0f);
    EXPECT_LT(red_blue, 360.0f);
}

TEST(MatteStyles, ThumbnailAveragesBlocks) {
    // 128 x 64: blocks of two pixels side by side, rounded half up.
    RasterImage wide = blank_raster(128, 64);
    for (std::uint32_t y = 0; y < 64; ++y) {
        set_pixel(wide, 0, y, {3, 0, 0, 255});
        set_pixel(wide, 1, y, {4, 1, 0, 255});
    }
    const RasterImage t = matte_thumbnail(wide);
    ASSERT_EQ(t.width, 64u);
    ASSERT_EQ(t.height, 64u);
    EXPECT_EQ(t.row(5)[0], 4);  // (7 + 1) / 2
    EXPECT_EQ(t.row(5)[1], 1);  // (1 + 1) / 2
    EXPECT_EQ(t.row(5)[3], 255);
    EXPECT_EQ(t.row(5)[4 + 3], 0);  // the next block is transparent black
    EXPECT_EQ(matte_thumbnail(RasterImage{}), blank_raster(64, 64));
    EXPECT_EQ(matte_thumbnail(blank_raster(5, 0)), blank_raster(64, 64));
    // A source of exactly 64 x 64 is its own thumbnail.
    RasterImage same = solid(64, 64, 1, 2, 3);
    set_pixel(same, 10, 20, {200, 100, 50, 25});
    EXPECT_EQ(matte_thumbnail(same), same);
}

TEST(MatteStyles, ThumbnailOfNarrowAndLowSources) {
    // 32 wide: output column 1 falls between source columns 0 and 1 with f = 0.25.
    RasterImage narrow = blank_raster(32, 64);
    for (std::uint32_t y = 0; y < 64; ++y) {
        set_pixel(narrow, 0, y, {100, 0, 0, 255});
        set_pixel(narrow, 1, y, {200, 0, 0, 255});
    }
    const RasterImage tn = matte_thumbnail(narrow);
    EXPECT_EQ(tn.row(9)[0], 100);
    EXPECT_EQ(tn.row(9)[4], 125);  // 0.75 * 100 + 0.25 * 200
    EXPECT_EQ(tn.row(9)[8], 200);
    // 32 high: the same along rows.
    RasterImage low = blank_raster(64, 32);
    for (std::uint32_t x = 0; x < 64; ++x) {
        set_pixel(low, x, 0, {0, 100, 0, 255});
        set_pixel(low, x, 1, {0, 200, 0, 255});
    }
    const RasterImage tl = matte_thumbnail(low);
    EXPECT_EQ(tl.row(0)[9 * 4 + 1], 100);
    EXPECT_EQ(tl.row(1)[9 * 4 + 1], 125);
    EXPECT_EQ(tl.row(2)[9 * 4 + 1], 200);
    // 2 x 2: output (1, 1) mixes all four pixels with fx = fy = 0.046875; each channel
    // here is lit in one corner only, so it shows that corner's weight (truncated).
    RasterImage tiny = blank_raster(2, 2);
    set_pixel(tiny, 0, 0, {255, 0, 0, 0});
    set_pixel(tiny, 1, 0, {0, 255, 0, 0});
    set_pixel(tiny, 0, 1, {0, 0, 255, 0});
    set_pixel(tiny, 1, 1, {0, 0, 0, 255});
    const RasterImage tiny_thumb = matte_thumbnail(tiny);
    const std::uint8_t* px = tiny_thumb.row(1) + 4;
    EXPECT_EQ(px[0], 231);  // 0.953125^2 * 255 = 231.65
    EXPECT_EQ(px[1], 11);   // 0.046875 * 0.953125 * 255 = 11.39
    EXPECT_EQ(px[2], 11);
    EXPECT_EQ(px[3], 0);  // 0.046875^2 * 255 = 0.56
}

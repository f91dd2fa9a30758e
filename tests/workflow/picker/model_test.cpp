/*
 * Drives a PickerModel through free functions that stand for keys, pointer moves, releases,
 * deactivation and re-shoot requests, and checks the PickerEffects each returns: a repaint flag, a
 * finish holding one PickerOutcome alternative, or a snip_again request. The model carries the
 * tiles, the selected index, the opening time, any stored outcome and a busy flag. A re-shoot must
 * go through begin_snip_again before end_snip_again, and once an outcome is stored, later
 * deactivation leaves it unchanged.
 */
#include "workflow/picker/model.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Seven 224 x 168 tiles, 12 px apart, as the strip lays them out.
PickerModel seven_tiles(std::int32_t selected = 0) {
    PickerModel model;
    // Lefts run 16, 252, … 1432, so the last tile spans x 1432 to 1655 inclusive.
    for (std::int64_t i = 0; i < 7; ++i) model.tiles.push_back({16 + i * 236, 16, 224, 168});
    model.selected = selected;
    // A fixed opening time lets the deactivation test offset its times from it.
    model.opened_at = std::chrono::steady_clock::time_point(10s);
    return model;
}

template <class T>
const T* finished_as(const PickerEffects& effects) {
    // Yields null both when nothing finished and when finish holds a different alternative.
    return effects.finish ? std::get_if<T>(&effects.finish->value) : nullptr;
}

TEST(PickerModel, ArrowsWrapAround) {
    struct Case {
        std::int32_t from;
        std::uint32_t vk;
        std::int32_t to;
    };
    const Case cases[] = {
        {6, picker_vk_right, 0}, {0, picker_vk_left, 6}, {3, picker_vk_right, 4}, {3, picker_vk_left, 2}};
    for (const Case& c : cases) {
        PickerModel model = seven_tiles(c.from);
        PickerEffects effects = picker_key(model, c.vk);
        EXPECT_EQ(model.selected, c.to);
        EXPECT_TRUE(effects.repaint);
        EXPECT_FALSE(effects.finish);
    }
}

TEST(PickerModel, KeysGiveOutcomesForTheSelectedTile) {
    PickerModel model = seven_tiles(4);
    EXPECT_EQ(finished_as<PickerOutcome::Pick>(picker_key(model, picker_vk_return))->index, 4u);
    EXPECT_EQ(finished_as<PickerOutcome::Edit>(picker_key(model, 'E'))->index, 4u);
    EXPECT_EQ(finished_as<PickerOutcome::Tweak>(picker_key(model, 'T'))->index, 4u);
    EXPECT_TRUE(finished_as<PickerOutcome::Cancel>(picker_key(model, picker_vk_escape)));
    EXPECT_TRUE(finished_as<PickerOutcome::Pin>(picker_key(model, 'P')));
    EXPECT_TRUE(finished_as<PickerOutcome::CopyText>(picker_key(model, 'C')));
    // Only the low 16 bits carry the key.
    EXPECT_TRUE(finished_as<PickerOutcome::Pin>(picker_key(model, 0x10000 | 'P')));
    // A key with no binding changes nothing, so it neither finishes nor repaints.
    PickerEffects other = picker_key(model, 'X');
    EXPECT_FALSE(other.finish);
    EXPECT_FALSE(other.repaint);
}

TEST(PickerModel, DigitsPickOnlyExistingTiles) {
    PickerModel model = seven_tiles();
    // Digits are one-based: '1' picks index 0 and '7' index 6. '8' and '9' lie past the seven
    // tiles, and '0' maps to none.
    EXPECT_EQ(finished_as<PickerOutcome::Pick>(picker_key(model, '1'))->index, 0u);
    EXPECT_EQ(finished_as<PickerOutcome::Pick>(picker_key(model, '7'))->index, 6u);
    EXPECT_FALSE(picker_key(model, '8').finish);
    EXPECT_FALSE(picker_key(model, '9').finish);
    EXPECT_FALSE(picker_key(model, '0').finish);
}

TEST(PickerModel, HoverAndClicksHitImageAndLabelBand) {
    PickerModel model = seven_tiles(0);
    struct Case {
        std::int32_t x, y;
        std::optional<std::size_t> tile;
    };
    // Tile 0's image covers y 16 to 183, and its band reaches 205, so y 206 misses. y 15 lies
    // above the image.
    const Case cases[] = {
        {16, 16, 0},    {239, 183, 0},  {239, 205, 0},  // the label band ends 22 px below the image
        {240, 100, {}}, {251, 100, {}},                 // the 12-px gap
        {252, 100, 1},  {100, 206, {}}, {100, 15, {}}, {1655, 16, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picker_hit_tile(model, c.x, c.y), c.tile) << c.x << "," << c.y;
        // A release over a tile picks it at once. A release anywhere else leaves the picker open.
        PickerEffects click = picker_released(model, c.x, c.y);
        if (c.tile) {
            EXPECT_EQ(finished_as<PickerOutcome::Pick>(click)->index, *c.tile);
        } else {
            EXPECT_FALSE(click.finish);
        }
    }
    // x 300 falls in tile 1 (252 to 475), so the selection moves from 0 to 1 and the strip
    // repaints.
    EXPECT_TRUE(picker_moved(model, 300, 50).repaint);
    EXPECT_EQ(model.selected, 1);
    EXPECT_FALSE(picker_moved(model, 300, 60).repaint);  // same tile
    EXPECT_FALSE(picker_moved(model, 245, 60).repaint);  // the gap keeps the highlight
    EXPECT_EQ(model.selected, 1);
}

TEST(PickerModel, DeactivationCancelsOnlyAfterTheGraceAndWithoutAnswer) {
    PickerModel model = seven_tiles();
    const auto opened = model.opened_at;
    EXPECT_FALSE(picker_deactivated(model, opened + 500ms).finish);
    // 500.9 ms counts as 500 whole milliseconds, still inside the grace; only 501 ms cancels.
    EXPECT_FALSE(picker_deactivated(model, opened + 500900us).finish);  // 500 whole milliseconds
    EXPECT_TRUE(finished_as<PickerOutcome::Cancel>(picker_deactivated(model, opened + 501ms)));

    // The first answer stands: destroying the window deactivates it afterwards.
    store_picker_outcome(model, PickerOutcome{PickerOutcome::Pick{3}});
    EXPECT_FALSE(picker_deactivated(model, opened + 5s).finish);
    EXPECT_EQ(std::get<PickerOutcome::Pick>(model.outcome->value).index, 3u);

    // While the overlay of a re-shoot holds the foreground, deactivation is ignored.
    PickerModel busy = seven_tiles();
    ASSERT_TRUE(begin_snip_again(busy));
    EXPECT_FALSE(picker_deactivated(busy, opened + 5s).finish);
}

TEST(PickerModel, ReshootGuardAndResults) {
    PickerModel model = seven_tiles(2);
    // Releasing the print-screen key asks for a re-shoot; other keys do not.
    EXPECT_TRUE(picker_key_up(model, picker_vk_snapshot).snip_again);
    EXPECT_FALSE(picker_key_up(model, 'A').snip_again);

    ASSERT_TRUE(begin_snip_again(model));
    EXPECT_FALSE(begin_snip_again(model));  // a second request while the overlay is open

    // Cancelled and failed overlays leave the picker open with its selection.
    EXPECT_FALSE(end_snip_again(model, std::optional<OverlayResult>()));
    EXPECT_FALSE(model.busy);
    ASSERT_TRUE(begin_snip_again(model));
    EXPECT_FALSE(end_snip_again(model, fail("freeze monitor")));
    EXPECT_EQ(model.selected, 2);

    ASSERT_TRUE(begin_snip_again(model));
    // The Reshoot outcome keeps the overlay result whole: its monitor is the result's 9, not the
    // region's 7.
    OverlayResult chosen{OverlaySelection{OverlaySelection::RecordRegion{{1, 2, 30, 40}, MonitorHandle{7}}},
                         MonitorHandle{9}};
    std::optional<PickerOutcome> outcome = end_snip_again(model, std::optional<OverlayResult>(chosen));
    ASSERT_TRUE(outcome);
    const auto& reshoot = std::get<PickerOutcome::Reshoot>(outcome->value);
    EXPECT_EQ(reshoot.result.monitor, MonitorHandle{9});
    EXPECT_EQ(std::get<OverlaySelection::RecordRegion>(reshoot.result.selection.value).rect, (Rect{1, 2, 30, 40}));
    EXPECT_FALSE(model.busy);
}

}  // namespace

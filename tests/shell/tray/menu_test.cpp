/*
 * Checks the tray menu's items and their order, the labels, tooltip and first-run balloon that
 * depend on which hotkeys are held, the mapping from menu identifiers to commands, and the copying
 * of text into fixed-size fields. Items are flattened into one summary string so that order,
 * identifiers, separators and check marks are compared together.
 */
#include "shell/tray/menu.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

TEST(TrayMenu, ItemsInOrderWithCheckAndPrintScreenLabel) {
    for (bool autostart : {false, true}) {
        for (bool owns : {false, true}) {
            std::vector<TrayMenuItem> items =
                tray_menu_items(autostart, {.printscreen = false, .active_window = true}, owns);
            // Seven items and two separators.
            ASSERT_EQ(items.size(), 9u);
            std::string summary;
            for (const TrayMenuItem& item : items)
                summary += item.separator ? std::string("---|")
                                          : fmt::format("{} {}{}|", item.id, item.label, item.checked ? " [x]" : "");
            // Identifiers do not follow row order: Settings, 107, sits between the folder item and
            // autostart. The capture item has no key text since PrtScn is not held; owned by
            // Snipping Tool, the PrtScn row offers the take-over, otherwise the give-back.
            std::string expected = fmt::format(
                "101 Capture|102 Capture active window\tCtrl+Alt+S|103 Open captures folder|---|"
                "107 Settings\u2026|104 Start with Windows{}|105 {}|---|106 Quit Zandroval|",
                autostart ? " [x]" : "", owns ? "Take over PrtScn" : "Give PrtScn back to Snipping Tool");
            EXPECT_EQ(summary, expected) << autostart << owns;
        }
    }
}

// The tooltip, the first-run balloon and the two capture items name a key only
// while it is held; the registry value changes none of them.
TEST(TrayMenu, KeyTextsFollowWhatIsHeld) {
    struct Case {
        HeldHotkeys held;
        const char* capture;
        const char* active_window;
        std::u16string_view tip;
        std::u16string_view balloon;
    };
    // A key's tab-separated text appears only while that key is held; the tip and the balloon
    // follow only PrtScn.
    const Case cases[] = {
        {{true, true},
         "Capture\tPrtScn",
         "Capture active window\tCtrl+Alt+S",
         u"Zandroval \u2014 PrtScn to capture",
         u"Press PrtScn to capture. Right-click the tray icon for settings."},
        {{false, true},
         "Capture",
         "Capture active window\tCtrl+Alt+S",
         u"Zandroval \u2014 Click the tray icon to capture",
         u"Click the tray icon to capture. Right-click the tray icon for settings."},
        {{true, false},
         "Capture\tPrtScn",
         "Capture active window",
         u"Zandroval \u2014 PrtScn to capture",
         u"Press PrtScn to capture. Right-click the tray icon for settings."},
        {{false, false},
         "Capture",
         "Capture active window",
         u"Zandroval \u2014 Click the tray icon to capture",
         u"Click the tray icon to capture. Right-click the tray icon for settings."},
    };
    for (const Case& c : cases) {
        // Both owns values must give the same labels: the registry value changes no key text.
        for (bool owns : {false, true}) {
            std::vector<TrayMenuItem> items = tray_menu_items(false, c.held, owns);
            EXPECT_EQ(items[0].label, c.capture) << c.held.printscreen << c.held.active_window << owns;
            EXPECT_EQ(items[1].label, c.active_window) << c.held.printscreen << c.held.active_window << owns;
        }
        EXPECT_EQ(tray_tip(c.held.printscreen), c.tip);
        EXPECT_EQ(balloon_text(c.held.printscreen), c.balloon);
    }
    EXPECT_EQ(balloon_title, u"Zandroval is ready");
}

TEST(TrayMenu, IdentifiersMapToCommands) {
    // Identifiers just outside 101 to 107, and 0, map to None.
    const std::pair<std::uint32_t, TrayCommand> cases[] = {
        {101, TrayCommand::Capture},
        {102, TrayCommand::CaptureActiveWindow},
        {103, TrayCommand::OpenCapturesFolder},
        {107, TrayCommand::OpenSettings},
        {104, TrayCommand::ToggleAutostart},
        {105, TrayCommand::TogglePrintScreen},
        {106, TrayCommand::Quit},
        {0, TrayCommand::None},
        {100, TrayCommand::None},
        {108, TrayCommand::None},
    };
    for (auto [id, command] : cases) EXPECT_EQ(command_for_menu_id(id), command) << id;
    // The cell values are stored as bytes.
    EXPECT_EQ(std::uint8_t(TrayCommand::Quit), 6);
    // 255 is the cell's empty value.
    EXPECT_EQ(std::uint8_t(TrayCommand::None), 255);
}

TEST(TrayMenu, FixedFieldsKeepATerminator) {
    struct Case {
        std::u16string text;
        std::size_t capacity;
        std::size_t copied;
    };
    const Case cases[] = {
        {std::u16string(tray_tip(false)), 128, tray_tip(false).size()},
        {std::u16string(200, u'x'), 128, 127},
        {std::u16string(128, u'x'), 128, 127},
        {std::u16string(127, u'x'), 128, 127},
        {std::u16string(300, u'y'), 64, 63},
        {u"", 8, 0},
    };
    for (const Case& c : cases) {
        // Prefilled with '#', so any slot copy_to_fixed leaves unwritten shows up.
        std::u16string field(c.capacity, u'#');
        copy_to_fixed(c.text, field.data(), c.capacity);
        EXPECT_EQ(field.substr(0, c.copied), c.text.substr(0, c.copied));
        // Every slot from the copied length to the end must be zero: the copy writes at most
        // capacity minus one units and clears the rest, so 200 units into 128 keep 127 and zero
        // slot 127.
        EXPECT_EQ(field.find_first_not_of(u'\0', c.copied), std::u16string::npos) << c.capacity;
    }
}

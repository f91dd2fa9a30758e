#include "shell/settings/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A config.json in memory, the two registry switches and a log of the calls.
struct Fakes {
    Config file;
    int writes = 0;
    std::optional<std::u16string> picked;
    int refusals = 0;
    bool autostart = false;
    bool printscreen_held = false;
    bool snipping_owns = true;
    bool takeover_holds = true;  // whether a takeover ends with the key held
    std::vector<std::string> calls;

    SettingsServices services() {
        SettingsServices s;
        s.pick_folder = [this] {
            calls.push_back("pick");
            return picked;
        };
        s.refuse_folder = [this] { ++refusals; };
        s.update_config = [this](const std::function<void(Config&)>& change) {
            Config fresh = file;
            change(fresh);
            file = fresh;
            ++writes;
        };
        s.load_config = [this] { return file; };
        s.save_folder = [](const Config& c) { return c.save_dir.value_or(u"P:\\Zandroval"); };
        s.video_folder = [](const Config& c) { return c.video_dir.value_or(u"V:\\Zandroval"); };
        s.open_folder = [this](const std::u16string& f) { calls.push_back("open " + std::string(f.begin(), f.end())); };
        s.autostart_enabled = [this] { return autostart; };
        s.set_autostart = [this](bool on) {
            calls.push_back(on ? "autostart on" : "autostart off");
            autostart = on;
        };
        s.printscreen_held = [this] { return printscreen_held; };
        s.snipping_owns_printscreen = [this] { return snipping_owns; };
        s.take_over_printscreen = [this] {
            calls.push_back("take over");
            snipping_owns = false;
            printscreen_held = takeover_holds;
            return takeover_holds;
        };
        s.give_back_printscreen = [this] {
            calls.push_back("give back");
            snipping_owns = true;
            printscreen_held = false;
        };
        s.tell_takeover_failed = [this] { calls.push_back("told: takeover failed"); };
        return s;
    }
};

// The centre of the control at position i of the 96-dpi layout.
std::pair<std::int32_t, std::int32_t> centre(const SettingsModel& m, std::size_t i) {
    const SettingsControl& c = m.controls[i];
    return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
}

SettingsEffects click(SettingsModel& m, Fakes& f, std::size_t i) {
    auto [x, y] = centre(m, i);
    return settings_released(m, f.services(), x, y);
}

std::vector<SettingsButtonItem> buttons(const SettingsModel& m, const SettingsReadings& r = {}) {
    std::vector<SettingsButtonItem> out;
    for (const SettingsDrawItem& item : settings_display_list(m, dark_palette, r))
        if (auto* b = std::get_if<SettingsButtonItem>(&item)) out.push_back(*b);
    return out;
}

std::vector<SettingsCheckboxItem> boxes(const SettingsModel& m, const SettingsReadings& r) {
    std::vector<SettingsCheckboxItem> out;
    for (const SettingsDrawItem& item : settings_display_list(m, dark_palette, r))
        if (auto* b = std::get_if<SettingsCheckboxItem>(&item)) out.push_back(*b);
    return out;
}

// Positions in the button list: Change, Open, Change, Open, 1x, 2x, 3x, Off, System, Mic.
constexpr std::size_t export_buttons = 4, audio_buttons = 7;
// Positions in the control list.
constexpr std::size_t change_save = 0, open_save = 1, change_video = 2, open_video = 3, scale_1x = 4, scale_2x = 5,
                      autostart_box = 7, printscreen_box = 8, gif_box = 9, audio_off = 10, audio_mic = 12;

}  // namespace

TEST(SettingsModel, CancelledPickWritesNothing) {
    Fakes f;
    f.file.save_dir = u"D:\\old";
    SettingsModel m = make_settings_model(1.0f, f.file);
    for (std::size_t control : {change_save, change_video}) {
        EXPECT_TRUE(click(m, f, control).repaint);
        EXPECT_EQ(f.writes, 0);
        EXPECT_EQ(m.config.save_dir, u"D:\\old");
        EXPECT_FALSE(m.config.video_dir);
    }
    EXPECT_EQ(f.calls, (std::vector<std::string>{"pick", "pick"}));
}

TEST(SettingsModel, PickedFoldersAreStoredUnlessTheirNameCannotBe) {
    Fakes f;
    SettingsModel m = make_settings_model(1.0f, f.file);
    f.picked = u"E:\\shots";
    click(m, f, change_save);
    f.picked = u"E:\\\U0001F3A5 clips";  // a surrogate pair is fine
    click(m, f, change_video);
    EXPECT_EQ(f.file.save_dir, u"E:\\shots");
    EXPECT_EQ(f.file.video_dir, u"E:\\\U0001F3A5 clips");
    EXPECT_EQ(m.config, f.file);
    EXPECT_EQ(f.refusals, 0);

    // An unpaired surrogate cannot be written to config.json: refused with a message,
    // and neither the file nor the window takes it.
    const std::u16string bad[] = {std::u16string{u'E', u':', char16_t(0xD83C)},
                                  std::u16string{u'E', u':', char16_t(0xDFA5), u'x'}};
    for (std::size_t control : {change_save, change_video}) {
        for (const std::u16string& path : bad) {
            f.picked = path;
            click(m, f, control);
        }
    }
    EXPECT_EQ(f.refusals, 4);
    EXPECT_EQ(f.writes, 2);
    EXPECT_EQ(m.config.save_dir, u"E:\\shots");
    EXPECT_EQ(f.file.video_dir, u"E:\\\U0001F3A5 clips");
}

TEST(SettingsModel, ClicksWriteOnlyTheirOwnValueOverWhatOthersSavedMeanwhile) {
    Fakes f;
    SettingsModel m = make_settings_model(1.0f, f.file);
    // While the window is open a capture saves its style and the tray its balloon flag,
    // and something else turns the GIF switch on.
    f.file.last_style = 5;
    f.file.onboarded = true;
    f.file.record_gif = true;

    // The window still shows the GIF box unchecked, so the click means "on": the value
    // is set from what was clicked, not flipped from the reloaded file.
    click(m, f, gif_box);
    EXPECT_TRUE(f.file.record_gif);
    click(m, f, scale_2x);
    click(m, f, audio_mic);
    EXPECT_EQ(f.file.last_style, 5u);
    EXPECT_TRUE(f.file.onboarded);
    EXPECT_EQ(f.file.export_scale, 2u);
    EXPECT_EQ(f.file.record_audio, "mic");
    EXPECT_EQ(m.config, f.file);  // the window's copy follows the file

    click(m, f, gif_box);  // now shown checked: turns it off
    EXPECT_FALSE(f.file.record_gif);
    EXPECT_EQ(f.writes, 4);
}

TEST(SettingsModel, ValuesOutsideTheChoicesSelectNothingUntilClicked) {
    Fakes f;
    f.file.export_scale = 4;
    f.file.record_audio = "loud";
    SettingsModel m = make_settings_model(1.0f, f.file);
    for (const SettingsButtonItem& b : buttons(m))
        EXPECT_FALSE(b.selected) << std::string(b.label.begin(), b.label.end());

    click(m, f, scale_2x);
    click(m, f, audio_off);
    EXPECT_EQ(f.file.export_scale, 2u);
    EXPECT_EQ(f.file.record_audio, "off");
    std::vector<SettingsButtonItem> b = buttons(m);
    const bool expected[10] = {false, false, false, false, false, true, false, true, false, false};
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].selected, expected[i]) << i;

    // The match is exact: "Mic" is not "mic".
    f.file.record_audio = "Mic";
    m.config = f.file;
    for (std::size_t i = audio_buttons; i < audio_buttons + 3; ++i) EXPECT_FALSE(buttons(m)[i].selected);
}

TEST(SettingsModel, RegistrySwitchesAndFolderButtonsCallTheirServices) {
    Fakes f;
    f.file.video_dir = u"V:\\mine";
    SettingsModel m = make_settings_model(1.0f, f.file);
    click(m, f, autostart_box);
    click(m, f, autostart_box);
    click(m, f, printscreen_box);  // Snipping Tool holds the key: take it over
    click(m, f, printscreen_box);
    click(m, f, open_save);
    click(m, f, open_video);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"autostart on", "autostart off", "take over", "give back",
                                                 "open P:\\Zandroval", "open V:\\mine"}));
    EXPECT_EQ(f.writes, 0);

    // A release outside every control does nothing.
    EXPECT_FALSE(settings_released(m, f.services(), 5, 5).repaint);
    EXPECT_FALSE(settings_released(m, f.services(), 150, 330).repaint);
    EXPECT_EQ(f.calls.size(), 6u);
}

TEST(SettingsModel, HoverFollowsThePointerAndStaysWhenItLeaves) {
    SettingsModel m = make_settings_model(1.0f, Config{});
    auto [x, y] = centre(m, scale_1x);
    EXPECT_TRUE(settings_moved(m, x, y).repaint);
    EXPECT_EQ(m.hovered_control, std::int32_t(scale_1x));
    EXPECT_FALSE(settings_moved(m, x + 1, y).repaint);  // same control: no repaint
    EXPECT_TRUE(buttons(m)[export_buttons].hovered);
    EXPECT_TRUE(settings_moved(m, 2, 2).repaint);
    EXPECT_EQ(m.hovered_control, -1);
    EXPECT_FALSE(settings_moved(m, 3, 3).repaint);
}

TEST(SettingsModel, DisplayListTextsAndSwitches) {
    Config config;
    config.record_gif = true;
    SettingsModel m = make_settings_model(1.0f, config);
    SettingsReadings readings{u"P:\\a", u"V:\\b", true, {.printscreen = true, .active_window = true}, false};
    std::vector<SettingsDrawItem> items = settings_display_list(m, light_palette, readings);
    ASSERT_EQ(items.size(), 7u + 13u);

    const SettingsTextItem expected_texts[] = {
        {SettingsFont::Small, light_palette.text_dim, {24, 20, 476, 40}, u"SAVE FOLDER", false},
        {SettingsFont::Label, light_palette.text, {24, 44, 326, 74}, u"P:\\a", true},
        {SettingsFont::Small, light_palette.text_dim, {24, 82, 476, 102}, u"VIDEO FOLDER  (recordings)", false},
        {SettingsFont::Label, light_palette.text, {24, 106, 326, 136}, u"V:\\b", true},
        {SettingsFont::Small,
         light_palette.text_dim,
         {24, 152, 476, 172},
         u"EXPORT QUALITY  (2x recommended for sharing)",
         false},
        {SettingsFont::Label, light_palette.text, {24, 324, 169, 352}, u"Recording audio", false},
        {SettingsFont::Small,
         light_palette.text_dim,
         {24, 390, 476, 414},
         u"Zandroval 0.9.1   \u00b7   PrtScn captures, Ctrl+Alt+S shoots the active window",
         false},
    };
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(std::get<SettingsTextItem>(items[i]), expected_texts[i]) << i;

    const char16_t* labels[] = {u"Change\u2026", u"Open", u"Change\u2026", u"Open",   u"1x",
                                u"2x",           u"3x",   u"Off",          u"System", u"Mic"};
    std::vector<SettingsButtonItem> b = buttons(m, readings);
    ASSERT_EQ(b.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(b[i].label, labels[i]);
    EXPECT_TRUE(b[export_buttons].selected);  // export_scale 1 by default
    EXPECT_TRUE(b[audio_buttons].selected);   // "off" by default

    // With the key not held, the PrtScn box is checked when Snipping Tool does not
    // own it.
    struct Case {
        bool autostart, snipping_owns, gif;
        bool checked[3];
    };
    const Case cases[] = {{true, false, true, {true, true, true}}, {false, true, false, {false, false, false}}};
    for (const Case& c : cases) {
        m.config.record_gif = c.gif;
        std::vector<SettingsCheckboxItem> x = boxes(m, {u"", u"", c.autostart, {}, c.snipping_owns});
        ASSERT_EQ(x.size(), 3u);
        EXPECT_EQ(x[0].label, u"Start with Windows");
        EXPECT_EQ(x[1].label, u"Capture the PrtScn key");
        EXPECT_EQ(x[2].label, u"Also save a GIF when recording");
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(x[i].checked, c.checked[i]) << i;
    }
}

TEST(SettingsModel, LooksOfButtonsAndBoxes) {
    const Palette& p = dark_palette;
    struct Case {
        bool selected, hovered;
        std::uint32_t fill, pen, text;
    };
    const Case cases[] = {
        {true, false, p.accent, p.accent, p.accent_text},
        {true, true, p.accent, p.accent, p.accent_text},
        {false, true, p.control, p.border, p.text},
        {false, false, p.control, p.border, p.text_dim},
    };
    for (const Case& c : cases) {
        SettingsLook look = button_look(p, c.selected, c.hovered);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.pen, c.pen);
        EXPECT_EQ(look.text, c.text);
    }
    EXPECT_EQ(checkbox_look(p, true).fill, p.accent);
    EXPECT_EQ(checkbox_look(p, false).pen, p.border);
    // Side 18 at the left edge, centred in a 28-pixel row; 27 at 1.5 in a 42-pixel row.
    EXPECT_EQ(checkbox_square(1.0f, {24, 226, 476, 254}), (Rect{24, 231, 42, 249}));
    EXPECT_EQ(checkbox_square(1.5f, {36, 339, 714, 381}), (Rect{36, 346, 63, 373}));
}

// The PrtScn switch shows what this process holds first and the registry only
// when it holds nothing; a click does what the switch showed. A takeover that
// does not end with the key held says so.
TEST(SettingsModel, PrintScreenSwitchFollowsWhatIsHeldThenTheRegistry) {
    struct Case {
        bool held, snipping_owns, takeover_holds;
        bool checked;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, true, true, true, {"give back"}},  // held while the value says Snipping Tool (or is missing)
        {true, false, true, true, {"give back"}},
        {false, true, true, false, {"take over"}},
        {false, true, false, false, {"take over", "told: takeover failed"}},
        {false, false, true, true, {"give back"}},  // another program holds it: the registry rule
    };
    for (const Case& c : cases) {
        Fakes f;
        f.printscreen_held = c.held;
        f.snipping_owns = c.snipping_owns;
        f.takeover_holds = c.takeover_holds;
        SettingsModel m = make_settings_model(1.0f, f.file);
        std::vector<SettingsCheckboxItem> x =
            boxes(m, {u"", u"", false, {.printscreen = c.held, .active_window = true}, c.snipping_owns});
        EXPECT_EQ(x[1].checked, c.checked) << c.held << c.snipping_owns;
        click(m, f, printscreen_box);
        EXPECT_EQ(f.calls, c.calls) << c.held << c.snipping_owns;
    }
}

TEST(SettingsModel, FooterNamesOnlyTheKeysThatAreHeld) {
    const std::pair<HeldHotkeys, std::u16string> cases[] = {
        {{true, true}, u"Zandroval 0.9.1   \u00b7   PrtScn captures, Ctrl+Alt+S shoots the active window"},
        {{true, false}, u"Zandroval 0.9.1   \u00b7   PrtScn captures"},
        {{false, true}, u"Zandroval 0.9.1   \u00b7   Ctrl+Alt+S shoots the active window"},
        {{false, false}, u"Zandroval 0.9.1"},
    };
    SettingsModel m = make_settings_model(1.0f, Config{});
    for (const auto& [held, footer] : cases) {
        std::vector<SettingsDrawItem> items = settings_display_list(m, light_palette, {u"", u"", false, held, true});
        EXPECT_EQ(std::get<SettingsTextItem>(items[6]).text, footer) << held.printscreen << held.active_window;
    }
}

/*
 * Drives the tray's message loop, its command runner and its hotkey runner against FakeTray,
 * scripted services that log each action as a line. The loop test checks the order within one
 * pass: a hotkey's work, then dispatch, then the command cell is read, acted on and reset. The
 * other tests map each command byte to its action, choose between take-over and give-back for
 * PrtScn, and check how a failure's box text depends on whether a hotkey or a tray command started
 * it.
 */
#include "shell/tray/loop.h"

#include <gtest/gtest.h>

#include "shell/tray/menu.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// Records every action as a line; each script step says what the next message
// is and what its dispatch stores in the cell.
struct FakeTray {
    // A scripted message, and the command its dispatch writes into the cell, as a menu choice or
    // icon click handled during dispatch would.
    struct Step {
        TrayMessage message;
        std::optional<TrayCommand> stored_by_dispatch;
    };
    std::deque<Step> script;
    std::vector<std::string> log;
    // 255 is the byte of TrayCommand::None, the empty cell.
    std::uint8_t cell = 255;
    Status capture_result;
    Status autostart_result;
    // Written into the cell by the first capture that runs and then cleared, standing for a click
    // handled in the capture's own nested loop.
    std::optional<TrayCommand> stored_during_capture;
    bool autostart_on = false;
    bool printscreen_held = false;
    bool snipping_owns = false;
    bool takeover_holds = true;  // whether a takeover ends with the key held
    // The step last handed out; dispatch reads it, so dispatch must follow a get_message that
    // returned a message.
    std::optional<Step> current;

    TrayServices services() {
        TrayServices s;
        s.get_message = [this]() -> std::optional<TrayMessage> {
            if (script.empty()) return std::nullopt;
            current = script.front();
            script.pop_front();
            return current->message;
        };
        s.dispatch_message = [this] {
            log.push_back("dispatch");
            if (current->stored_by_dispatch) cell = std::uint8_t(*current->stored_by_dispatch);
        };
        // Each capture service logs its name, stores any pending command into the cell, and
        // returns the shared result, so every capture fails or succeeds alike.
        auto capture = [this](const char* name) {
            return [this, name]() -> Status {
                log.push_back(name);
                if (stored_during_capture) cell = std::uint8_t(*std::exchange(stored_during_capture, {}));
                return capture_result;
            };
        };
        s.capture_active_window = capture("active-window");
        s.capture_last_active_window = capture("last-active-window");
        s.capture_overlay = capture("overlay");
        s.capture_overlay_for_command = capture("overlay-for-command");
        s.open_captures_folder = [this] { log.push_back("open-folder"); };
        s.open_settings = [this] { log.push_back("settings"); };
        s.autostart_enabled = [this] { return autostart_on; };
        s.set_autostart = [this](bool on) {
            log.push_back(fmt::format("set-autostart {}", on));
            return autostart_result;
        };
        s.printscreen_held = [this] { return printscreen_held; };
        s.snipping_owns_printscreen = [this] { return snipping_owns; };
        s.take_over_printscreen = [this] {
            log.push_back("take-over");
            return takeover_holds;
        };
        s.give_back_printscreen = [this] { log.push_back("give-back"); };
        s.quit = [this] { log.push_back("quit"); };
        s.print_line = [this](std::string_view line) { log.push_back(fmt::format("stderr {}", line)); };
        s.show_error_box = [this](std::string_view text) { log.push_back(fmt::format("box {}", text)); };
        return s;
    }
};

// Nested errors print on one line joined by colons, outer first.
const Error frame_error = make_error("capture failed", make_error("no capture frame arrived within 3s"));

}  // namespace

TEST(TrayLoop, HotkeyWorkThenDispatchThenCellReadAndReset) {
    FakeTray tray;
    tray.capture_result = fail(frame_error);
    // A click during the capture's nested loop is stored, then acted on in the same pass.
    tray.stored_during_capture = TrayCommand::OpenCapturesFolder;
    // Trace: hotkey 1 runs the active-window capture, whose nested click stores the folder
    // command, which runs after dispatch; a move whose dispatch stores CaptureActiveWindow runs
    // the last-active-window capture from the cell; the next move finds the cell reset; hotkey 3
    // only dispatches; hotkey 2 runs the overlay, and its dispatch stores Quit.
    tray.script = {
        {{wm_hotkey, 1}, std::nullopt}, {{0x200, 0}, TrayCommand::CaptureActiveWindow},
        {{0x200, 0}, std::nullopt},  // the cell was reset: nothing runs again
        {{wm_hotkey, 3}, std::nullopt}, {{wm_hotkey, 2}, TrayCommand::Quit},
    };
    TrayServices services = tray.services();
    run_tray_loop(services, tray.cell);
    // A hotkey's failed capture gets the Capture failed prefix in its box; the capture run from
    // the cell shows the error alone.
    const std::vector<std::string> expected = {
        "active-window",
        "stderr error: capture failed: no capture frame arrived within 3s",
        "box Capture failed: capture failed: no capture frame arrived within 3s",
        "dispatch",
        "open-folder",
        "dispatch",
        "last-active-window",
        "stderr error: capture failed: no capture frame arrived within 3s",
        "box capture failed: no capture frame arrived within 3s",
        "dispatch",
        "dispatch",
        "overlay",
        "stderr error: capture failed: no capture frame arrived within 3s",
        "box Capture failed: capture failed: no capture frame arrived within 3s",
        "dispatch",
        "quit",
    };
    EXPECT_EQ(tray.log, expected);
    // Quit was read from the cell and reset like any other command.
    EXPECT_EQ(tray.cell, 255);
}

TEST(TrayLoop, EachCommandRunsItsAction) {
    struct Case {
        std::uint8_t command;
        bool autostart_on;
        bool snipping_owns;
        std::vector<std::string> log;
    };
    // Command 0 runs the overlay's command variant and 1 the last-active-window capture; 4 sets
    // the opposite of the current autostart state; 5 takes over only while Snipping Tool owns the
    // key and nothing is held; 7 and 255 run nothing.
    const Case cases[] = {
        {0, false, false, {"overlay-for-command"}},
        {1, false, false, {"last-active-window"}},
        {2, false, false, {"open-folder"}},
        {3, false, false, {"settings"}},
        {4, false, false, {"set-autostart true"}},
        {4, true, false, {"set-autostart false"}},
        {5, false, true, {"take-over"}},
        {5, false, false, {"give-back"}},
        {6, false, false, {"quit"}},
        {7, false, false, {}},
        {255, false, false, {}},
    };
    for (const Case& c : cases) {
        FakeTray tray;
        tray.autostart_on = c.autostart_on;
        tray.snipping_owns = c.snipping_owns;
        run_tray_command(tray.services(), c.command);
        EXPECT_EQ(tray.log, c.log) << int(c.command);
    }
}

TEST(TrayLoop, FailedCommandShowsTheErrorTextAlone) {
    FakeTray tray;
    tray.autostart_result = fail(make_error("Access is denied. (os error 5)"));
    // A failing non-capture command prints the error line and shows its text alone in the box,
    // with no prefix.
    run_tray_command(tray.services(), std::uint8_t(TrayCommand::ToggleAutostart));
    const std::vector<std::string> expected = {
        "set-autostart true",
        "stderr error: Access is denied. (os error 5)",
        "box Access is denied. (os error 5)",
    };
    EXPECT_EQ(tray.log, expected);
}

// The PrtScn item says what it does and does what it says: what this process
// holds comes first, the registry decides only when it holds nothing. A takeover
// that does not end with the key held is reported.
TEST(TrayLoop, PrintScreenItemActsAsItsLabelSays) {
    const std::string failed =
        "Zandroval could not take over PrtScn: another program holds it, or Windows still gives it to Snipping Tool.";
    struct Case {
        bool held, snipping_owns, takeover_holds;
        const char* label;
        std::vector<std::string> log;
    };
    // What this process holds decides first: held means give back. Holding nothing, it takes over
    // only while Snipping Tool is said to own the key, and otherwise gives back. A take-over that
    // ends without the key held adds the error line and the box.
    const Case cases[] = {
        // Held while the value says Snipping Tool, or is missing (Windows 10's default).
        {true, true, true, "Give PrtScn back to Snipping Tool", {"give-back"}},
        {true, false, true, "Give PrtScn back to Snipping Tool", {"give-back"}},
        {false, true, true, "Take over PrtScn", {"take-over"}},
        {false, true, false, "Take over PrtScn", {"take-over", "stderr error: " + failed, "box " + failed}},
        // Another program holds the key while the value says it is free.
        {false, false, true, "Give PrtScn back to Snipping Tool", {"give-back"}},
    };
    for (const Case& c : cases) {
        const std::vector<TrayMenuItem> items =
            tray_menu_items(false, {.printscreen = c.held, .active_window = true}, c.snipping_owns);
        // Row 6 is the PrtScn item: seven items with separators at rows 3 and 7.
        EXPECT_EQ(items[6].label, c.label) << c.held << c.snipping_owns;
        FakeTray tray;
        tray.printscreen_held = c.held;
        tray.snipping_owns = c.snipping_owns;
        tray.takeover_holds = c.takeover_holds;
        run_tray_command(tray.services(), std::uint8_t(TrayCommand::TogglePrintScreen));
        EXPECT_EQ(tray.log, c.log) << c.held << c.snipping_owns << c.takeover_holds;
    }
}

// A hotkey's box says "Capture failed" only for the capture itself; a step after
// it (the save, the text copy, the recording) names itself. The line on standard
// error is the same for all.
TEST(TrayLoop, HotkeyBoxTextSaysCaptureFailedOnlyForTheCapture) {
    // Only frame_error is the capture's own failure; as_later_step marks the others as steps after
    // it, so their boxes drop the prefix. In the OCR case the added context leads the one-line
    // text.
    const std::pair<Error, std::string> cases[] = {
        {frame_error, "Capture failed: capture failed: no capture frame arrived within 3s"},
        {as_later_step(
             make_error("Could not save to D:\\Shots: The system cannot find the path specified. (os error 3). "
                        "The picture is on the clipboard.")),
         "Could not save to D:\\Shots: The system cannot find the path specified. (os error 3). The picture is on the "
         "clipboard."},
        {as_later_step(
             make_error("create OCR engine", make_error("Class not registered (0x80040154)")).context("ocr failed")),
         "ocr failed: create OCR engine: Class not registered (0x80040154)"},
        {as_later_step(make_error("create sink writer", make_error("The parameter is incorrect. (0x80070057)"))),
         "create sink writer: The parameter is incorrect. (0x80070057)"},
    };
    for (const auto& [error, box] : cases) {
        for (std::uint64_t hotkey : {hotkey_active_window, hotkey_printscreen}) {
            FakeTray tray;
            tray.capture_result = fail(error);
            run_hotkey(tray.services(), hotkey);
            // Three lines: the capture's name, the error line, the box.
            ASSERT_EQ(tray.log.size(), 3u);
            EXPECT_EQ(tray.log[1], "stderr error: " + one_line(error));
            EXPECT_EQ(tray.log[2], "box " + box);
        }
        // A tray command shows the text alone either way.
        FakeTray tray;
        tray.capture_result = fail(error);
        run_tray_command(tray.services(), std::uint8_t(TrayCommand::Capture));
        // Run as a tray command, even the capture's own failure shows no prefix.
        EXPECT_EQ(tray.log.back(), "box " + one_line(error));
    }
}

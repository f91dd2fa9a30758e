#include "shell/tray/loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Records every action as a line; each script step says what the next message
// is and what its dispatch stores in the cell.
struct FakeTray {
    struct Step {
        TrayMessage message;
        std::optional<TrayCommand> stored_by_dispatch;
    };
    std::deque<Step> script;
    std::vector<std::string> log;
    std::uint8_t cell = 255;
    Status capture_result;
    Status autostart_result;
    std::optional<TrayCommand> stored_during_capture;
    bool autostart_on = false;
    bool snipping_owns = false;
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
        s.snipping_owns_printscreen = [this] { return snipping_owns; };
        s.take_over_printscreen = [this] { log.push_back("take-over"); };
        s.give_back_printscreen = [this] { log.push_back("give-back"); };
        s.quit = [this] { log.push_back("quit"); };
        s.print_line = [this](std::string_view line) { log.push_back(fmt::format("stderr {}", line)); };
        s.show_error_box = [this](std::string_view text) { log.push_back(fmt::format("box {}", text)); };
        return s;
    }
};

const Error frame_error = make_error("capture failed", make_error("no capture frame arrived within 3s"));

}  // namespace

TEST(TrayLoop, HotkeyWorkThenDispatchThenCellReadAndReset) {
    FakeTray tray;
    tray.capture_result = fail(frame_error);
    // A click during the capture's nested loop is stored, then acted on in the same pass.
    tray.stored_during_capture = TrayCommand::OpenCapturesFolder;
    tray.script = {
        {{wm_hotkey, 1}, std::nullopt}, {{0x200, 0}, TrayCommand::CaptureActiveWindow},
        {{0x200, 0}, std::nullopt},  // the cell was reset: nothing runs again
        {{wm_hotkey, 3}, std::nullopt}, {{wm_hotkey, 2}, TrayCommand::Quit},
    };
    TrayServices services = tray.services();
    run_tray_loop(services, tray.cell);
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
    EXPECT_EQ(tray.cell, 255);
}

TEST(TrayLoop, EachCommandRunsItsAction) {
    struct Case {
        std::uint8_t command;
        bool autostart_on;
        bool snipping_owns;
        std::vector<std::string> log;
    };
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
    run_tray_command(tray.services(), std::uint8_t(TrayCommand::ToggleAutostart));
    const std::vector<std::string> expected = {
        "set-autostart true",
        "stderr error: Access is denied. (os error 5)",
        "box Access is denied. (os error 5)",
    };
    EXPECT_EQ(tray.log, expected);
}

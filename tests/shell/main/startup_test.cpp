/*
 * Tests run_tray_program, the tray start-up, against FakeStartup, whose services append a tag to
 * one log, so each test compares the whole order of calls. A full start claims the instance, warms
 * up, asks what Ctrl+Alt+S types and registers Ctrl+Alt+S (hotkey 1) and PrtScn (hotkey 2). It may
 * ask to take PrtScn from Snipping Tool and retry, then publishes the held hotkeys, creates the
 * window and icon and prints the ready line. It shows a balloon only before onboarding and then
 * runs the loop. A taken claim, a taken hotkey 1 or a failed window ends start-up with an error,
 * while a PrtScn left unheld does not.
 */
#include "shell/main/startup.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The failure a taken registration returns; when hotkey 1 fails it appears as the cause under the
// Ctrl+Alt+S message.
Error hotkey_taken() { return make_error("Hot key is already registered. (0x80070581)"); }

// Records the start-up's calls in order. printscreen_results answers the
// registrations of hotkey 2 one by one (later ones fail).
struct FakeStartup {
    // What AltGr+S types on the one layout; by default nothing (a US keyboard).
    CtrlAltSAnswer altgr_s{0, u""};
    // held lets start-up go on; TakenClaimEndsStartUpAsAlreadyRunning sets taken, and
    // AltGrLetterLeavesCtrlAltSFree shows unavailable goes on like held.
    InstanceClaim claim = InstanceClaim::held;
    bool active_window_free = true;
    // Empty by default, so hotkey 2 fails unless a test puts true in front.
    std::deque<bool> printscreen_results;
    // When hotkey 2 fails and this is false, no question is asked and start-up goes straight to
    // publishing PrtScn as not held.
    bool snipping_owns = true;
    bool answer_yes = false;
    bool snipping_write_ok = true;
    bool window_ok = true;
    bool onboarded = false;
    std::vector<std::string> log;

    TrayStartupServices services() {
        TrayStartupServices s;
        s.claim_instance = [this] {
            log.push_back("claim");
            return claim;
        };
        s.warm_up = [this] { log.push_back("warm-up"); };
        s.keyboard = {
            .layouts = [] { return std::vector<std::uintptr_t>{0x04150415}; },
            .ctrl_alt_s =
                [this](std::uintptr_t) {
                    log.push_back("keyboard");
                    // The tests use {0, ""} for a layout where Ctrl+Alt+S is registered, and {1,
                    // letter} or {-1, dead key} for one where it is left free.
                    return altgr_s;
                },
        };
        s.register_active_window_hotkey = [this]() -> Status {
            log.push_back("hotkey 1");
            if (!active_window_free) return fail(hotkey_taken());
            return {};
        };
        s.register_printscreen_hotkey = [this]() -> Status {
            log.push_back("hotkey 2");
            // Each call consumes one answer, and once the deque is empty every later call fails,
            // so {false} fails the first try and every retry.
            bool ok = !printscreen_results.empty() && printscreen_results.front();
            if (!printscreen_results.empty()) printscreen_results.pop_front();
            if (!ok) return fail(hotkey_taken());
            return {};
        };
        s.snipping_owns_printscreen = [this] { return snipping_owns; };
        s.ask_takeover = [this] {
            log.push_back("ask");
            return answer_yes;
        };
        s.set_snipping_printscreen = [this](bool on) -> Status {
            log.push_back(fmt::format("set-snipping {}", on));
            if (!snipping_write_ok) return fail("write PrintScreenKeyForSnippingEnabled");
            return {};
        };
        // Sleeps are only logged, so the twenty-retry case runs without waiting.
        s.sleep = [this](std::chrono::milliseconds ms) { log.push_back(fmt::format("sleep {}", ms.count())); };
        s.publish_held = [this](const HeldHotkeys& held) {
            log.push_back(fmt::format("held PrtScn {} Ctrl+Alt+S {}", held.printscreen, held.active_window));
        };
        s.create_tray_window = [this]() -> Status {
            log.push_back("window");
            if (!window_ok) return fail("Not enough memory resources are available. (os error 8)");
            return {};
        };
        s.add_icon = [this] { log.push_back("icon"); };
        s.print_line = [this](std::string_view line) { log.push_back(std::string(line)); };
        s.onboarded = [this] { return onboarded; };
        s.show_balloon = [this] { log.push_back("balloon"); };
        s.mark_onboarded = [this] { log.push_back("mark-onboarded"); };
        s.run_loop = [this] { log.push_back("loop"); };
        return s;
    }
};

// The ready line depends on PrtScn alone: AltGrLetterLeavesCtrlAltSFree prints this held line even
// with Ctrl+Alt+S unheld, and adds a separate note.
const std::string held_line = "zandroval: ready \u2014 PrtScn = capture overlay | Ctrl+Alt+S = active window";
const std::string unheld_line = "zandroval: ready \u2014 PrtScn not held (see tray menu) | Ctrl+Alt+S = active window";

// Each retry is a 100 ms sleep followed by another hotkey 2 registration. retries(2, true) gives
// three pairs: two failed retries and one that succeeds.
std::vector<std::string> retries(int failures, bool last_succeeds) {
    std::vector<std::string> log;
    for (int i = 0; i < failures + (last_succeeds ? 1 : 0); ++i) {
        log.push_back("sleep 100");
        log.push_back("hotkey 2");
    }
    return log;
}

}  // namespace

TEST(TrayStartup, PrintScreenBranches) {
    struct Case {
        const char* name;
        std::deque<bool> printscreen_results;
        bool snipping_owns;
        bool answer_yes;
        bool write_ok;
        std::vector<std::string> middle;
        bool held;
    };
    // A Yes answer logs the question and then turns off Snipping Tool's PrtScn; if that write
    // fails, no retry follows.
    std::vector<std::string> yes = {"ask", "set-snipping false"};
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The first false answers the registration before the question; the next three answer the
    // retries, so the third retry succeeds.
    std::deque<bool> third_retry_ok = {false, false, false, true};
    const Case cases[] = {
        {"free", {true}, true, false, true, {}, true},
        {"held elsewhere, not Snipping Tool", {false}, false, true, true, {}, false},
        {"answered No", {false}, true, false, true, {"ask"}, false},
        {"Yes but the write fails", {false}, true, true, false, yes, false},
        {"Yes, third retry succeeds", third_retry_ok, true, true, true, with(yes, retries(2, true)), true},
        {"Yes, twenty retries fail", {false}, true, true, true, with(yes, retries(20, false)), false},
    };
    for (const Case& c : cases) {
        FakeStartup fake;
        fake.printscreen_results = c.printscreen_results;
        fake.snipping_owns = c.snipping_owns;
        fake.answer_yes = c.answer_yes;
        fake.snipping_write_ok = c.write_ok;
        Status result = run_tray_program(fake.services());
        ASSERT_TRUE(result) << c.name;
        // Every case starts the same five calls and succeeds, and the held flag changes only the
        // published line and the ready line that follow.
        std::vector<std::string> expected = {"claim", "warm-up", "keyboard", "hotkey 1", "hotkey 2"};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), {fmt::format("held PrtScn {} Ctrl+Alt+S true", c.held), "window", "icon",
                                         c.held ? held_line : unheld_line, "balloon", "mark-onboarded", "loop"});
        EXPECT_EQ(fake.log, expected) << c.name;
    }
}

TEST(TrayStartup, TakenActiveWindowHotkeyEndsBeforeTheTray) {
    FakeStartup fake;
    fake.active_window_free = false;
    Status result = run_tray_program(fake.services());
    ASSERT_FALSE(result);
    EXPECT_EQ(report_form(result.error()),
              "Error: Ctrl+Alt+S is already taken by another app\n\nCaused by:\n"
              "    Hot key is already registered. (0x80070581)\n");
    // Start-up stops right after hotkey 1, before PrtScn, the window or the loop.
    EXPECT_EQ(fake.log, (std::vector<std::string>{"claim", "warm-up", "keyboard", "hotkey 1"}));
}

TEST(TrayStartup, FailedWindowEndsWithItsError) {
    FakeStartup fake;
    fake.printscreen_results = {true};
    fake.window_ok = false;
    Status result = run_tray_program(fake.services());
    ASSERT_FALSE(result);
    EXPECT_EQ(one_line(result.error()), "Not enough memory resources are available. (os error 8)");
    // The held hotkeys are published before the window is tried; no icon, ready line or loop
    // follows its failure.
    EXPECT_EQ(fake.log, (std::vector<std::string>{"claim", "warm-up", "keyboard", "hotkey 1", "hotkey 2",
                                                  "held PrtScn true Ctrl+Alt+S true", "window"}));
}

TEST(TrayStartup, BalloonOnlyBeforeOnboarding) {
    FakeStartup fake;
    fake.printscreen_results = {true};
    fake.onboarded = true;
    ASSERT_TRUE(run_tray_program(fake.services()));
    // Once onboarded, both the balloon and the mark are skipped.
    EXPECT_EQ(fake.log,
              (std::vector<std::string>{"claim", "warm-up", "keyboard", "hotkey 1", "hotkey 2",
                                        "held PrtScn true Ctrl+Alt+S true", "window", "icon", held_line, "loop"}));
}

// A layout whose AltGr+S types a letter: hotkey 1 is never registered and the
// tray starts with the same ready line and a note after it, holding PrtScn only.
TEST(TrayStartup, AltGrLetterLeavesCtrlAltSFree) {
    // Printed right after the ready line; "hotkey 1" never appears in the log.
    const std::string left_free = "hotkey: Ctrl+Alt+S left free: AltGr+S types a letter on this keyboard";
    const std::vector<std::string> started = {
        "claim",          "warm-up", "keyboard", "hotkey 2", "held PrtScn true Ctrl+Alt+S false",
        "window",         "icon",    held_line,  left_free,  "balloon",
        "mark-onboarded", "loop"};
    // A claim that failed for another reason is no reason to stay out.
    for (InstanceClaim claim : {InstanceClaim::held, InstanceClaim::unavailable}) {
        FakeStartup alone;
        alone.altgr_s = {1, u"\u015b"};
        alone.printscreen_results = {true};
        // Both claims give the same log.
        alone.claim = claim;
        ASSERT_TRUE(run_tray_program(alone.services()));
        EXPECT_EQ(alone.log, started) << int(claim);
    }
}

// A tray that runs already holds the claim: a second start says so and nothing
// else, whether Ctrl+Alt+S would be left free or registered, and whether it is
// free or the first tray holds it. It ends before the warm-up, any hotkey or the
// takeover question.
TEST(TrayStartup, TakenClaimEndsStartUpAsAlreadyRunning) {
    struct Case {
        const char* name;
        CtrlAltSAnswer altgr_s;
        bool active_window_free;
    };
    const Case cases[] = {
        {"left free (AltGr+S types a letter)", {1, u"\u015b"}, true},
        {"left free (a dead key)", {-1, u"\u00b4"}, false},
        {"registered, the hotkey free", {0, u""}, true},
        {"registered, the first tray holds it", {0, u""}, false},
    };
    for (const Case& c : cases) {
        FakeStartup second;
        // A taken claim ends start-up after the claim alone, whatever the keyboard or hotkey
        // answers.
        second.claim = InstanceClaim::taken;
        second.altgr_s = c.altgr_s;
        second.active_window_free = c.active_window_free;
        second.printscreen_results = {true};
        Status result = run_tray_program(second.services());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(report_form(result.error()), "Error: Zandroval is already running in the tray\n") << c.name;
        EXPECT_EQ(second.log, (std::vector<std::string>{"claim"})) << c.name;
    }
}

TEST(TrayStartup, QuestionText) {
    // The caption uses an em dash between the name and the question.
    EXPECT_EQ(takeover_caption, "Zandroval \u2014 take over PrintScreen?");
    EXPECT_TRUE(takeover_question.starts_with("Windows currently routes the PrtScn key to Snipping Tool.\n\nLet "));
    EXPECT_TRUE(takeover_question.ends_with(
        "turn off \"Use the Print screen key to open screen capture\" in Settings > Bluetooth & devices > Keyboard."));
    EXPECT_NE(takeover_question.find("(undo with zandroval --restore-printscreen). Win+Shift+S will still open "
                                     "Snipping Tool.\n\nIf PrtScn"),
              std::string_view::npos);
}

#pragma once
// Desktop helpers for end-to-end tests under Wine on Xvfb: xdotool, screenshots
// kept in the build tree, known folders and a visible target window.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process_win.h"

// Runs xdotool with args and waits for it (run_unix_program).
ProcessResult xdotool(const std::vector<std::wstring>& args);

// Waits up to 30 s for a window of ours of the class, then gives the X window whose
// title matches x_title (a regular expression) the keyboard focus, trying again
// until xdotool manages it and the window is the foreground window. With no window
// manager on Xvfb, a window's own activation does not always move the X focus, and
// keys go to whichever X window has it: one left by a window that has closed sends
// them nowhere.
::testing::AssertionResult focus_when_shown(const wchar_t* window_class, const wchar_t* x_title);

// A visible window of the class once there is one, polling every 10 ms for up to
// 5 s; nullptr when none showed.
HWND wait_for_shown_window(const wchar_t* window_class);

// Moves the pointer on the X server, where every process reads it, and waits until
// this process sees it there. SetCursorPos moves Wine's pointer at once but the X
// server's only when this process next talks to it, and another process that asks
// meanwhile reads the old place.
::testing::AssertionResult move_pointer(int x, int y);

// The build tree's test-artifacts folder (created on first use), as a Unix path.
std::string artifacts_dir();
// Saves the whole X screen as artifacts_dir()/name.
bool save_screenshot(const std::string& name);
// Saves the screen once the window's middle shows on it (not black: the screen's
// background), polling for up to 20 s; false when it never did.
bool save_screenshot_of(const std::string& name, HWND window);

// A known folder such as FOLDERID_RoamingAppData as a path.
std::filesystem::path known_folder(REFKNOWNFOLDERID id);

// Deletes an HKCU key for a test and puts it back, with the values it held, when
// the object ends.
class RemovedRegistryKey {
public:
    explicit RemovedRegistryKey(std::wstring subkey);
    ~RemovedRegistryKey();

private:
    struct Value {
        std::wstring name;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    std::wstring subkey_;
    std::vector<Value> values_;
};

// A visible, focusable top-level window with its own thread and message loop;
// closed and joined when the object ends.
class TargetWindow {
public:
    explicit TargetWindow(const std::wstring& title);
    ~TargetWindow();
    HWND hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    HWND hwnd_ = nullptr;
};

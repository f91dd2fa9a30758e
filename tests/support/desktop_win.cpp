/*
 * Helpers for desktop tests under Wine. Each helper acts through a Unix program (xdotool, import)
 * and then polls the Win32 side until it shows the effect, or gives up at a deadline. Screenshots
 * go to a test-artifacts directory beside the build. RemovedRegistryKey empties a key for a test's
 * span and puts it back afterwards. TargetWindow keeps a visible window alive on its own thread.
 */
#include "support/desktop_win.h"

#include <shlobj.h>

#include <stb_image.h>

#include <atomic>

ProcessResult xdotool(const std::vector<std::wstring>& args) {
    // Each run is cut off after 20 seconds.
    return run_unix_program("/usr/bin/xdotool", args, std::chrono::seconds(20));
}

::testing::AssertionResult focus_when_shown(const wchar_t* window_class, const wchar_t* x_title) {
    std::string seen = "never shown";
    // Polls every 100 ms for up to 30 s, and keeps the reason from the last try for the failure
    // message.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline;) {
        if (HWND window = FindWindowW(window_class, nullptr)) {
            // The search goes by the X title, which need not match the Win32 class looked up
            // above.
            ProcessResult focused = xdotool({L"search", L"--name", x_title, L"windowfocus"});
            if (focused.exit_code == 0) {
                // Keys go to the foreground window as Wine sees it, which follows the X
                // focus only once the window's process has read the focus event.
                for (auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                     std::chrono::steady_clock::now() < settled; Sleep(20))
                    if (GetForegroundWindow() == window) return ::testing::AssertionSuccess();
                seen = "focused, but not the foreground window";
            } else {
                seen = std::to_string(focused.exit_code) + ": " + focused.stderr_text;
            }
        }
        Sleep(100);
    }
    return ::testing::AssertionFailure() << "xdotool: " << seen;
}

HWND wait_for_shown_window(const wchar_t* window_class) {
    // 500 tries 10 ms apart, about five seconds, then nullptr.
    for (int i = 0; i < 500; ++i) {
        if (HWND window = FindWindowW(window_class, nullptr); window != nullptr && IsWindowVisible(window))
            return window;
        Sleep(10);
    }
    return nullptr;
}

::testing::AssertionResult move_pointer(int x, int y) {
    const ProcessResult moved = xdotool({L"mousemove", std::to_wstring(x), std::to_wstring(y)});
    if (moved.exit_code != 0)
        return ::testing::AssertionFailure() << "xdotool: " << moved.exit_code << ": " << moved.stderr_text;
    POINT at{};
    // Waits up to 10 s for Wine's cursor to reach the point; on failure it reports the last
    // position read.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < deadline; Sleep(20))
        if (GetCursorPos(&at) && at.x == x && at.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pointer shows at " << at.x << "," << at.y;
}

std::string artifacts_dir() {
    std::string exe = ZANDROVAL_EXE_PATH;  // <build>/src/zandroval.exe
    // Cuts at the last "/src/": "/b/src/zandroval.exe" gives "/b".
    std::string build = exe.substr(0, exe.rfind("/src/"));
    std::string dir = build + "/test-artifacts";
    // wine_path turns the Unix path into one Windows can use; a failure because the directory
    // already exists is ignored.
    CreateDirectoryW(wine_path(dir.c_str()).c_str(), nullptr);
    return dir;
}

bool save_screenshot(const std::string& name) {
    // PNG24: true colour, so the pixels read back are the screen's own.
    std::string path = "PNG24:" + artifacts_dir() + "/" + name;
    std::wstring wide(path.begin(), path.end());
    // "-window root" captures the whole X screen; only the exit code is checked.
    return run_unix_program("/usr/bin/import", {L"-window", L"root", wide}, std::chrono::seconds(20)).exit_code == 0;
}

// Retries until the pixel at the window's centre is not pure black, taken as the window having
// been drawn; a frame of 200,150 to 680,470 checks 440,310.
bool save_screenshot_of(const std::string& name, HWND window) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) return false;
    int x = (frame.left + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
    std::string path = artifacts_dir() + "/" + name;
    std::wstring windows_path = wine_path(path.c_str());
    std::string narrow(windows_path.begin(), windows_path.end());
    // Each try runs a screenshot program; under a loaded machine a few tries take seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!save_screenshot(name)) return false;
        int width = 0, height = 0, channels = 0;
        // Reads the same file back through its Windows path, forced to 3 channels, so each pixel
        // is 3 bytes at (y * width + x) * 3.
        stbi_uc* pixels = stbi_load(narrow.c_str(), &width, &height, &channels, 3);
        bool shown = false;
        // A centre off the screen, or a file that will not decode, counts as not shown.
        if (pixels != nullptr && x >= 0 && y >= 0 && x < width && y < height) {
            const stbi_uc* p = pixels + (size_t(y) * width + x) * 3;
            shown = p[0] != 0 || p[1] != 0 || p[2] != 0;
        }
        stbi_image_free(pixels);
        if (shown) return true;
        Sleep(100);
    }
    return false;
}

std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR text = nullptr;
    std::filesystem::path path;
    // On failure the path stays empty; the buffer is freed either way.
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &text))) path = text;
    CoTaskMemFree(text);
    return path;
}

// Saves the key's own values, then deletes the key; the destructor recreates it and writes them
// back.
RemovedRegistryKey::RemovedRegistryKey(std::wstring subkey) : subkey_(std::move(subkey)) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            wchar_t name[16384];
            DWORD name_length = 16384, type = 0, size = 0;
            // The first call, with no data buffer, only reports the name and the data size; any
            // error, including running out of values, ends the loop.
            if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            Value value{std::wstring(name, name_length), type, std::vector<BYTE>(size)};
            // The second call fills a buffer sized from the first.
            RegQueryValueExW(key, value.name.c_str(), nullptr, nullptr, value.data.data(), &size);
            values_.push_back(std::move(value));
        }
        RegCloseKey(key);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, subkey_.c_str());
    // Removes the key itself if the tree delete left it.
    RegDeleteKeyW(HKEY_CURRENT_USER, subkey_.c_str());
}

RemovedRegistryKey::~RemovedRegistryKey() {
    HKEY key = nullptr;
    // If the key cannot be created, nothing is restored.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (const Value& value : values_)
        RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), DWORD(value.data.size()));
    RegCloseKey(key);
}

TargetWindow::TargetWindow(const std::wstring& title) {
    std::atomic<HWND> made{nullptr};
    std::atomic<bool> ready{false};
    // made and ready are captured by reference; the constructor waits on ready before returning,
    // and the thread stops touching them once it has set it.
    thread_ = std::thread([&, title] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = L"zandroval_test_target";
        // Fails once the class exists, as for a second TargetWindow; creation then uses the class
        // already registered.
        RegisterClassW(&window_class);
        HWND window = CreateWindowExW(0, L"zandroval_test_target", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200,
                                      150, 480, 320, nullptr, nullptr, window_class.hInstance, nullptr);
        made = window;
        ready = true;
        MSG message;
        while (window != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Ends on WM_CLOSE posted to any window of this thread, or on WM_USER posted to this
            // window; these are not dispatched.
            if (message.message == WM_CLOSE || (message.hwnd == window && message.message == WM_USER)) break;
            DispatchMessageW(&message);
        }
        if (window != nullptr) DestroyWindow(window);
    });
    while (!ready) Sleep(10);
    hwnd_ = made;
}

TargetWindow::~TargetWindow() {
    // Posts WM_USER to end the loop; if creation failed, the thread has already ended.
    if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_USER, 0, 0);
    thread_.join();
}

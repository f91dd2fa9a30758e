#include "support/desktop_win.h"

#include <shlobj.h>

#include <atomic>

ProcessResult xdotool(const std::vector<std::wstring>& args) {
    return run_process(L"Z:\\usr\\bin\\xdotool", args, std::chrono::seconds(20));
}

std::string artifacts_dir() {
    std::string exe = ZANDROVAL_EXE_PATH;  // <build>/src/zandroval.exe
    std::string build = exe.substr(0, exe.rfind("/src/"));
    std::string dir = build + "/test-artifacts";
    CreateDirectoryW(wine_path(dir.c_str()).c_str(), nullptr);
    return dir;
}

bool save_screenshot(const std::string& name) {
    std::string path = artifacts_dir() + "/" + name;
    std::wstring wide(path.begin(), path.end());
    return run_process(L"Z:\\usr\\bin\\import", {L"-window", L"root", wide}, std::chrono::seconds(20))
               .exit_code == 0;
}

std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR text = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &text))) path = text;
    CoTaskMemFree(text);
    return path;
}

TargetWindow::TargetWindow(const std::wstring& title) {
    std::atomic<HWND> made{nullptr};
    std::atomic<bool> ready{false};
    thread_ = std::thread([&, title] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = L"zandroval_test_target";
        RegisterClassW(&window_class);
        HWND window = CreateWindowExW(0, L"zandroval_test_target", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      200, 150, 480, 320, nullptr, nullptr, window_class.hInstance, nullptr);
        made = window;
        ready = true;
        MSG message;
        while (window != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_CLOSE || (message.hwnd == window && message.message == WM_USER)) break;
            DispatchMessageW(&message);
        }
        if (window != nullptr) DestroyWindow(window);
    });
    while (!ready) Sleep(10);
    hwnd_ = made;
}

TargetWindow::~TargetWindow() {
    if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_USER, 0, 0);
    thread_.join();
}

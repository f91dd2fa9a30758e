#include "core/output/shell_actions.h"

#include <windows.h>
#include <shellapi.h>

#include "core/base/diag.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/output/output.h"

namespace {

void shell_open(const std::wstring& file, const std::wstring* parameters) {
    // The result is ignored: a file that cannot be opened simply does not open.
    ShellExecuteW(nullptr, L"open", file.c_str(), parameters ? parameters->c_str() : nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void open_file(const std::u16string& path) { shell_open(to_wide(path), nullptr); }

void open_folder(const std::u16string& folder) {
    (void)create_folder_all(folder);  // a failure is ignored
    // "open" on anything but a folder would run it (a configured folder that is in
    // fact an executable): open folders only.
    const std::wstring wide = to_wide(folder);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        eprintln("open folder: not a folder: {}", utf16_to_utf8_lossy(folder));
        return;
    }
    shell_open(wide, nullptr);
}

std::u16string explorer_program() {
    // The system's Windows folder, not GetWindowsDirectoryW: for a program that is not
    // marked as aware of Terminal Server, that can answer a folder of the user's own.
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return join_path(to_u16(std::wstring_view(windows, length)), u"explorer.exe");
}

void show_in_folder(const std::u16string& file) {
    // By its full path: a program given by name is looked for in the current folder
    // first, where a planted explorer.exe would run instead.
    const std::u16string explorer = explorer_program();
    if (explorer.empty()) return;
    const std::wstring parameters = to_wide(select_parameters(absolute_path(file)));
    shell_open(to_wide(explorer), &parameters);
}

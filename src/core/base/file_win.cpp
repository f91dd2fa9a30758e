// Whole-file reads and writes by exact UTF-16 path, and the temporary folder.
#include "core/base/file_win.h"

#include <algorithm>

#include "core/base/winapi.h"

Status write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD piece = DWORD(std::min<std::size_t>(bytes.size(), std::size_t(1) << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), piece, &written, nullptr)) return fail(last_win32_error());
        if (written == 0) return fail(win32_error(ERROR_WRITE_FAULT));
        bytes = bytes.subspan(written);
    }
    return {};
}

Result<std::vector<std::uint8_t>> read_file_whole(const std::u16string& path) {
    const std::wstring wide = to_wide(path);
    UniqueFile file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return fail(last_win32_error());
    std::vector<std::uint8_t> bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) bytes.reserve(std::size_t(size.QuadPart));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return fail(last_win32_error());
        if (read == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    return bytes;
}

std::u16string temp_folder() {
    // GetTempPathW's answer ends in a backslash; MAX_PATH + 1 units always suffice.
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    return std::u16string(buffer, buffer + length);
}

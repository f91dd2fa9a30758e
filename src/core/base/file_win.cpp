// Whole-file reads and writes by exact UTF-16 path, and the temporary folder.
#include "core/base/file_win.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "core/base/clock.h"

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

namespace {

// The file made with CREATE_NEW (never one that another writer has made or still
// writes), open for writing and shared with no one; nullopt when the name is taken.
Result<std::optional<UniqueFile>> create_new_file(const std::u16string& path) {
    std::optional<UniqueFile> file;
    file.emplace(
        CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file->valid()) return file;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return std::nullopt;
    return fail(win32_error(code));
}

}  // namespace

ReplaceFileOps windows_replace_file_ops(FileFlush flush) {
    const DWORD move_flags = MOVEFILE_REPLACE_EXISTING | (flush == FileFlush::yes ? MOVEFILE_WRITE_THROUGH : 0);
    return {
        .create_new = [](const std::u16string& path) -> Result<bool> {
            Result<std::optional<UniqueFile>> made = create_new_file(path);
            if (!made) return fail(std::move(made).error());
            return made->has_value();
        },
        .remove = [](const std::u16string& path) -> Status {
            if (DeleteFileW(to_wide(path).c_str())) return {};
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
            return fail(win32_error(code));
        },
        .replace = retrying_replace(
            [move_flags](const std::u16string& from, const std::u16string& to) -> Status {
                if (MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), move_flags)) return {};
                return fail(last_win32_error());
            },
            {
                .now = monotonic_now,
                .sleep = [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); },
            }),
        .process_id = GetCurrentProcessId(),
    };
}

Status write_file_replacing(const std::u16string& path, std::span<const std::uint8_t> bytes, FileFlush flush) {
    // The temporary file stays open from its creation to the end of the write: no one
    // else (a virus scanner among them) can open it in between.
    std::optional<UniqueFile> file;
    ReplaceFileOps ops = windows_replace_file_ops(flush);
    ops.create_new = [&file](const std::u16string& temporary) -> Result<bool> {
        Result<std::optional<UniqueFile>> made = create_new_file(temporary);
        if (!made) return fail(std::move(made).error());
        if (!made->has_value()) return false;
        file.emplace(std::move(**made));
        return true;
    };
    return write_via_temporary(path, ops, [&](const std::u16string&) -> Status {
        Status written = write_all(file->get(), bytes);
        if (written && flush == FileFlush::yes && !FlushFileBuffers(file->get())) written = fail(last_win32_error());
        // Closed on every path: before the move, or before the delete of a failed write
        // (a file open without sharing cannot be deleted).
        const bool closed = file->close();
        if (written && !closed) written = fail(last_win32_error());
        return written;
    });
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

#pragma once
// File handles and whole-file reads and writes by exact UTF-16 path (_win.cpp only).
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"

// Owns a file handle; closes it once.
class UniqueFile {
public:
    UniqueFile() = default;
    explicit UniqueFile(HANDLE handle) : handle_(handle) {}
    UniqueFile(UniqueFile&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    UniqueFile& operator=(UniqueFile&&) = delete;
    UniqueFile(const UniqueFile&) = delete;
    ~UniqueFile() { close(); }

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now; false when CloseHandle failed (the last error says why).
    bool close() {
        if (!valid()) return true;
        const BOOL ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Writes every byte; a short write is continued until all are written.
Status write_all(HANDLE file, std::span<const std::uint8_t> bytes);
// The whole file, opened for reading only (never created).
Result<std::vector<std::uint8_t>> read_file_whole(const std::u16string& path);
// The user's temporary folder as GetTempPathW gives it (ending in a backslash); empty
// when the platform cannot say.
std::u16string temp_folder();

#pragma once
// File handles and whole-file reads and writes by exact UTF-16 path (_win.cpp only).
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/replace_file.h"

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
// Whether a write reaches the disk before it counts as done: FlushFileBuffers before
// the move, and the move itself written through.
enum class FileFlush : std::uint8_t { no, yes };

// CREATE_NEW, DeleteFileW and MoveFileExW with MOVEFILE_REPLACE_EXISTING (and
// MOVEFILE_WRITE_THROUGH with FileFlush::yes), on exact UTF-16 paths. A move that
// another program blocks for a moment is tried again for up to move_retry_limit
// (retrying_replace), on the calling thread.
ReplaceFileOps windows_replace_file_ops(FileFlush flush = FileFlush::no);
// The bytes as the whole content of path, written through a temporary file beside
// it (write_via_temporary): an existing file is replaced, and a failure leaves it
// as it was and no other file behind.
Status write_file_replacing(const std::u16string& path, std::span<const std::uint8_t> bytes,
                            FileFlush flush = FileFlush::no);
// The whole file, opened for reading only (never created).
Result<std::vector<std::uint8_t>> read_file_whole(const std::u16string& path);
// The user's temporary folder as GetTempPathW gives it (ending in a backslash); empty
// when the platform cannot say.
std::u16string temp_folder();

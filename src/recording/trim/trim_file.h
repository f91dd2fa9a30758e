#pragma once
// How a trimmed copy reaches its destination: written whole under a temporary name
// in the same folder, then moved over the destination, so a failure never leaves a
// broken file or harms an earlier copy.
#include <cstdint>
#include <functional>
#include <string>

#include "core/base/error.h"

// The file operations the move needs; the Windows side uses DeleteFileW and
// MoveFileExW, tests use the test's own.
struct TrimFileOps {
    // Deletes the file; a file that does not exist is no error.
    std::function<Status(const std::u16string& path)> remove;
    // Moves from over to, replacing a file that is there.
    std::function<Status(const std::u16string& from, const std::u16string& to)> replace;
};

// A range that holds no time at or after 0 is refused with "empty trim range".
Status check_trim_range(std::int64_t start, std::int64_t end);

// destination with ".mp4" (any case) replaced by ".partial.mp4", or ".partial.mp4"
// appended: same folder, and still an MP4 name (the writer picks its container by
// the extension).
std::u16string temporary_trim_path(const std::u16string& destination);

// write(temporary path); on success the temporary file replaces destination
// ("replace trim destination" on failure). On every failure the temporary file is
// deleted and destination stays as it was.
Status write_through_temporary(const std::u16string& destination, const TrimFileOps& ops,
                               const std::function<Status(const std::u16string& temporary)>& write);

#pragma once
// How a trimmed copy reaches its destination: written whole under a temporary name
// in the same folder, then moved over the destination, so a failure never leaves a
// broken file or harms an earlier copy.
#include <cstdint>
#include <functional>
#include <string>

#include "core/base/error.h"
#include "core/base/replace_file.h"

// The file operations the move needs: the Windows ones in the program, the test's
// own in tests.
using TrimFileOps = ReplaceFileOps;

// A range that holds no time at or after 0 is refused with "empty trim range".
Status check_trim_range(std::int64_t start, std::int64_t end);

// write(temporary path), the temporary file named as write_via_temporary names it
// with ".mp4" at the end (the writer picks its container by the extension); on
// success it replaces destination ("replace trim destination" on failure). On every
// failure the temporary file is deleted and destination stays as it was.
Status write_through_temporary(const std::u16string& destination, const TrimFileOps& ops,
                               const std::function<Status(const std::u16string& temporary)>& write);

#include "core/base/replace_file.h"

#include <atomic>

#include <fmt/format.h>

#include "core/base/utf.h"

namespace {

// Names taken in a row before giving up: only stale files of an earlier program
// with the same process id can hold them, so a few are plenty.
constexpr int name_attempts = 100;

// One count for the whole process: two writes to the same destination in the same
// millisecond, on any thread, still get two names.
std::atomic<std::uint64_t> next_temporary{0};

}  // namespace

std::u16string temporary_path(const std::u16string& destination, std::uint32_t process_id, std::uint64_t n,
                              std::u16string_view ending) {
    return destination + utf8_to_utf16_lossy(fmt::format(".{}-{}.partial", process_id, n)) + std::u16string(ending);
}

Status write_via_temporary(const std::u16string& destination, const ReplaceFileOps& ops,
                           const std::function<Status(const std::u16string& temporary)>& write,
                           std::u16string_view ending) {
    std::u16string temporary;
    for (int attempt = 0;; ++attempt) {
        if (attempt == name_attempts) return fail("every temporary name is taken");
        temporary = temporary_path(destination, ops.process_id, next_temporary++, ending);
        Result<bool> made = ops.create_new(temporary);
        // Nothing was made: nothing to delete.
        if (!made) return fail(std::move(made).error());
        if (*made) break;
    }
    Status done = write(temporary);
    if (done) done = ops.replace(temporary, destination);
    // The failed step's error is the one to report; a failed clean-up adds nothing.
    if (!done) (void)ops.remove(temporary);
    return done;
}

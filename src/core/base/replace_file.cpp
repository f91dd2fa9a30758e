#include "core/base/replace_file.h"

#include <algorithm>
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

constexpr std::uint32_t access_denied = 5;       // ERROR_ACCESS_DENIED
constexpr std::uint32_t sharing_violation = 32;  // ERROR_SHARING_VIOLATION
constexpr std::uint32_t lock_violation = 33;     // ERROR_LOCK_VIOLATION

}  // namespace

bool is_move_blocked(const Error& error) {
    if (error.code_kind != ErrorCodeKind::Win32) return false;
    return error.code == access_denied || error.code == sharing_violation || error.code == lock_violation;
}

std::function<Status(const std::u16string& from, const std::u16string& to)> retrying_replace(
    std::function<Status(const std::u16string& from, const std::u16string& to)> move, MoveRetryTiming timing) {
    return [move = std::move(move), timing = std::move(timing)](const std::u16string& from,
                                                                const std::u16string& to) -> Status {
        const std::chrono::nanoseconds start = timing.now();
        std::chrono::nanoseconds pause = move_retry_first_pause;
        for (;;) {
            Status moved = move(from, to);
            if (moved || !is_move_blocked(moved.error())) return moved;
            const std::chrono::nanoseconds waited = timing.now() - start;
            if (waited >= move_retry_limit) return moved;
            timing.sleep(std::min<std::chrono::nanoseconds>(pause, move_retry_limit - waited));
            pause = std::min<std::chrono::nanoseconds>(pause * 2, move_retry_longest_pause);
        }
    };
}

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

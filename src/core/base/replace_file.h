#pragma once
// Writing a file that nobody ever finds half-written: the content goes to a new file
// beside the destination, which then replaces the destination in one move. A write
// that fails leaves the destination as it was and nothing else behind.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/error.h"

// The file operations that writing through a temporary file needs; the Windows
// ones are windows_replace_file_ops (file_win.h), tests use their own.
struct ReplaceFileOps {
    // Creates an empty file at path only when no file of that name exists
    // (CREATE_NEW): true when it was made, false when the name is taken.
    std::function<Result<bool>(const std::u16string& path)> create_new;
    // Deletes the file; a file that does not exist is no error.
    std::function<Status(const std::u16string& path)> remove;
    // Moves from over to, replacing a file that is there (MoveFileExW with
    // MOVEFILE_REPLACE_EXISTING). The Windows one tries again while another program
    // holds either file for a moment (retrying_replace).
    std::function<Status(const std::u16string& from, const std::u16string& to)> replace;
    // Part of every temporary name, so that two programs never pick the same one.
    std::uint32_t process_id = 0;
};

// destination + ".{process_id}-{n}.partial" + ending: the same folder, and a name
// that no capture, recording or settings file has. ending is for writers that pick
// the format by the name's extension (".mp4").
std::u16string temporary_path(const std::u16string& destination, std::uint32_t process_id, std::uint64_t n,
                              std::u16string_view ending = {});

// Creates a temporary file under the next free name (a taken name moves on to the
// next n), calls write with its path, and on success moves it over destination. On
// any failure after the temporary file was made, it is deleted; the error returned
// is the one of the step that failed, as it came.
Status write_via_temporary(const std::u16string& destination, const ReplaceFileOps& ops,
                           const std::function<Status(const std::u16string& temporary)>& write,
                           std::u16string_view ending = {});

// A virus scanner, the search indexer or a sync client often opens a new file the
// moment it is closed; while it holds the file without delete sharing, the move over
// the destination is refused. Such a move is tried again after a short pause that
// grows (move_retry_first_pause, doubled each time, at most move_retry_longest_pause)
// until move_retry_limit has passed since the first try; any other failure ends it
// at once. The clock and the sleeper are parameters so tests run the rule without
// waiting.
inline constexpr std::chrono::milliseconds move_retry_first_pause{10};
inline constexpr std::chrono::milliseconds move_retry_longest_pause{200};
inline constexpr std::chrono::milliseconds move_retry_limit{2000};

struct MoveRetryTiming {
    // A monotonic clock.
    std::function<std::chrono::nanoseconds()> now;
    std::function<void(std::chrono::nanoseconds)> sleep;
};

// True for the answers of a move while another program has a file open:
// ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION and ERROR_LOCK_VIOLATION.
bool is_move_blocked(const Error& error);

// A replace operation that calls move until it succeeds, fails with another error,
// or is still blocked once move_retry_limit has passed since the first try (the
// last pause is cut so that the final try comes at the limit). A failure is
// returned as move answered it.
std::function<Status(const std::u16string& from, const std::u16string& to)> retrying_replace(
    std::function<Status(const std::u16string& from, const std::u16string& to)> move, MoveRetryTiming timing);

#pragma once
// Writing a file that nobody ever finds half-written: the content goes to a new file
// beside the destination, which then replaces the destination in one move. A write
// that fails leaves the destination as it was and nothing else behind.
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
    // MOVEFILE_REPLACE_EXISTING).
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

#pragma once
// Probing and trimming over a given Media Foundation table and file operations
// (_win.cpp only), for tests; trim.h's functions use the process's table and the
// file system.
#include "recording/mp4/media_foundation_win.h"
#include "recording/trim/trim.h"
#include "recording/trim/trim_file.h"

Result<RecordingProbe> probe_recording(const MediaFoundationApi& api, const std::u16string& path,
                                       std::uint32_t strip_width, std::uint32_t strip_height);

Status trim_recording(const MediaFoundationApi& api, const TrimFileOps& files, const std::u16string& source,
                      const std::u16string& destination, std::int64_t start, std::int64_t end);

// The icon generator on the platform: the folder and its files by exact UTF-16 paths.
#include "shell/icon/icon.h"

#include "core/base/utf.h"
#include "core/output/output.h"

Status generate_icon(const std::u16string& folder) {
    IconFolder out{
        [&] { return create_folder_all(folder); },
        [&](std::u16string_view name, std::span<const std::uint8_t> bytes) {
            return write_file_whole(join_path(folder, name), bytes);
        },
        [&](std::u16string_view name) { return utf16_to_utf8_lossy(absolute_path(join_path(folder, name))); },
    };
    return write_icon_files(out);
}

// The GIF file: created or emptied by exact UTF-16 path, its bytes written through
// as write_gif hands them over.
#include "recording/record/gif_export.h"

#include "core/base/file_win.h"
#include "core/base/winapi.h"

Status export_gif(const GifFrameList& gif, const std::u16string& path) {
    const std::wstring wide = to_wide(path);
    UniqueFile file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return fail(last_win32_error());
    return write_gif(gif.frames, gif.stop,
                     [&](std::span<const std::uint8_t> bytes) { return write_all(file.get(), bytes); });
}

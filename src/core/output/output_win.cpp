/*
 * Windows side of saving captures: creating folder chains, replacing files through a temporary
 * file, resolving absolute paths and reading the local clock. Both save_capture_png overloads
 * create the folder first and then share write_capture, which names the file from the time and
 * style, writes it and returns its absolute path. The image overload also takes the time and
 * encodes; the other gets bytes and a time that were made earlier.
 */
#include "core/output/output.h"

#include <algorithm>

#include "core/base/file_win.h"
#include "core/base/winapi.h"
#include "core/output/png.h"

namespace {

// A missing or unreadable path returns INVALID_FILE_ATTRIBUTES and so counts as no directory.
bool is_directory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder that holds path, or empty when there is none to create.
std::wstring parent_of(std::wstring path) {
    while (!path.empty() && is_separator(path.back())) path.pop_back();
    // "C:\\a\\b\\" loses its trailing separator, then is cut at the last one, giving "C:\\a"; a
    // name with no separator gives empty.
    const std::size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return {};
    path.resize(cut);
    while (!path.empty() && is_separator(path.back())) path.pop_back();
    return path;
}

// Tries to create the path; when its parent is missing, creates the parent recursively and tries
// again. depth caps the recursion at 4096 levels.
Status create_folder(const std::wstring& path, int depth) {
    if (path.empty() || is_directory(path)) return {};
    if (CreateDirectoryW(path.c_str(), nullptr)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND && depth < 4096) {
        const std::wstring parent = parent_of(path);
        // The parent must be non-empty and strictly shorter, so each level shrinks the path; "C:"
        // has no separator and stops here.
        if (!parent.empty() && parent.size() < path.size()) {
            if (auto made = create_folder(parent, depth + 1); !made) return made;
            if (CreateDirectoryW(path.c_str(), nullptr)) return {};
            error = GetLastError();
        }
    }
    // Another thread or process may have made it meanwhile; a drive root exists.
    if (is_directory(path)) return {};
    // The error of the last failed CreateDirectoryW call.
    return fail(win32_error(error));
}

}  // namespace

Status create_folder_all(const std::u16string& folder) { return create_folder(to_wide(folder), 0); }

Status write_file_whole(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    // Through a temporary file: a full disk must not leave a broken picture that the
    // user finds later and trusts.
    return write_file_replacing(path, bytes);
}

std::u16string absolute_path(const std::u16string& path) {
    if (path.empty()) return path;
    const std::wstring wide = to_wide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        // On success the length excludes the terminator; when the buffer is too small it is the
        // size needed including the terminator.
        const DWORD length = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0) return path;
        // With a 260-unit buffer and a 300-unit need, the buffer grows to 300; the next call
        // returns 299, which fits.
        if (length < full.size()) {
            full.resize(length);
            return to_u16(full);
        }
        full.resize(length);  // too small: length includes the terminator
    }
}

LocalTime local_time_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // SYSTEMTIME's 16-bit fields widen into LocalTime's fields in declaration order.
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

namespace {

Result<std::u16string> write_capture(std::span<const std::uint8_t> png, std::string_view style_name,
                                     const std::u16string& folder, const LocalTime& time) {
    const std::u16string path = join_path(folder, capture_file_name(time, style_name));
    if (auto written = write_file_whole(path, png); !written)
        return std::unexpected(std::move(written).error().context("write png"));
    // Absolute before it leaves the program: a relative save folder would otherwise
    // resolve against another program's working directory (file drop, Explorer).
    return absolute_path(path);
}

}  // namespace

Result<std::u16string> save_capture_png(std::span<const std::uint8_t> png, std::string_view style_name,
                                        const std::u16string& folder, const LocalTime& time) {
    // The folder's error is returned with no added context.
    if (auto made = create_folder_all(folder); !made) return std::unexpected(std::move(made).error());
    return write_capture(png, style_name, folder, time);
}

Result<std::u16string> save_capture_png(const RasterImage& image, std::string_view style_name,
                                        const std::u16string& folder) {
    if (auto made = create_folder_all(folder); !made) return std::unexpected(std::move(made).error());
    // Taken before encoding, so the name carries the moment before the encoding.
    const LocalTime time = local_time_now();
    auto png = encode_png(image);
    if (!png) return std::unexpected(std::move(png).error().context("write png"));
    return write_capture(*png, style_name, folder, time);
}

// Unlike save_capture_png, an encoder error is passed on without "write png" context.
Status write_png_file(const std::u16string& path, const RasterImage& image, PngCompression compression) {
    auto png = encode_png(image, compression);
    if (!png) return std::unexpected(std::move(png).error());
    return write_file_whole(path, *png);
}

#include "core/config/config.h"

#include <shlobj.h>

#include <atomic>
#include <mutex>
#include <new>

#include <fmt/format.h>

#include "core/base/file_win.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/output/output.h"

namespace {

// A known folder as a native path; nullopt when the lookup fails.
std::optional<std::u16string> known_folder(REFKNOWNFOLDERID id) {
    PWSTR text = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &text);
    std::optional<std::u16string> folder;
    if (SUCCEEDED(hr) && text != nullptr) folder = to_u16(text);
    // Released whether the call succeeded or not.
    CoTaskMemFree(text);
    return folder;
}

std::optional<std::u16string> config_folder() {
    auto roaming = known_folder(FOLDERID_RoamingAppData);
    if (!roaming) return std::nullopt;
    return join_path(*roaming, u"zandroval");
}

// Creates a new, uniquely named file beside config.json.
std::optional<std::pair<std::u16string, UniqueFile>> create_temporary(const std::u16string& folder) {
    static std::atomic<std::uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::u16string name = utf8_to_utf16_lossy(
            fmt::format("config.json.{}-{}-{}.tmp", GetCurrentProcessId(), GetTickCount64(), counter++));
        std::u16string path = join_path(folder, name);
        const std::wstring wide = to_wide(path);
        // CREATE_NEW: never reuse a file another writer has open.
        UniqueFile file(
            CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return std::pair{std::move(path), std::move(file)};
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

// Writes the bytes to a temporary file, flushes it and moves it over the target,
// so the target always holds either the old or the new record whole.
void replace_file(const std::u16string& folder, const std::u16string& target, std::string_view bytes) {
    auto temporary = create_temporary(folder);
    if (!temporary) return;
    auto& [temp_path, file] = *temporary;
    const std::wstring temp_wide = to_wide(temp_path);
    const bool written =
        write_all(file.get(), {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).has_value() &&
        FlushFileBuffers(file.get()) != FALSE;
    const bool closed = file.close();
    if (written && closed &&
        MoveFileExW(temp_wide.c_str(), to_wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    DeleteFileW(temp_wide.c_str());
}

}  // namespace

std::optional<std::u16string> config_path() {
    auto folder = config_folder();
    if (!folder) return std::nullopt;
    return join_path(*folder, u"config.json");
}

Config load_config() {
    const auto path = config_path();
    if (!path) return {};
    try {
        const auto bytes = read_file_whole(*path);
        if (!bytes) return {};
        auto config = parse_config({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
        return config ? std::move(*config) : Config{};
    } catch (const std::bad_alloc&) {
        return {};  // a file too large to hold cannot be a settings file
    }
}

void save_config(const Config& config) {
    const auto folder = config_folder();
    if (!folder) return;
    // A failure here makes the write below fail, silently too.
    (void)create_folder_all(*folder);
    const auto bytes = format_config(config);
    if (!bytes) return;  // a path that is not valid Unicode: the old file stays
    replace_file(*folder, join_path(*folder, u"config.json"), *bytes);
}

void update_config(const std::function<void(Config&)>& change) {
    // Serialises the process's own read-change-write steps (change must not call
    // update_config itself).
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Config config = load_config();
    change(config);
    save_config(config);
}

std::u16string save_folder(const Config& config) {
    if (config.save_dir) return *config.save_dir;
    return folder_with_default(std::nullopt, known_folder(FOLDERID_Pictures));
}

std::u16string video_folder(const Config& config) {
    if (config.video_dir) return *config.video_dir;
    return folder_with_default(std::nullopt, known_folder(FOLDERID_Videos));
}

#include "core/config/config.h"

#include <shlobj.h>

#include <mutex>
#include <new>

#include "core/base/file_win.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/config/config_file.h"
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

const ConfigFilePort& config_files() {
    static const ConfigFilePort port{
        [](const std::u16string& path) -> std::optional<std::string> {
            try {
                auto bytes = read_file_whole(path);
                if (!bytes) return std::nullopt;
                return std::string(bytes->begin(), bytes->end());
            } catch (const std::bad_alloc&) {
                return std::nullopt;  // a file too large to hold cannot be a settings file
            }
        },
        [](const std::u16string& folder) { return create_folder_all(folder); },
        // Flushed before the move, so that the file always holds either the old or
        // the new record whole, also after a power cut.
        [](const std::u16string& path, std::span<const std::uint8_t> bytes) {
            return write_file_replacing(path, bytes, FileFlush::yes);
        },
    };
    return port;
}

// Serialises the process's own read-change-write steps.
std::mutex& update_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::optional<std::u16string> config_path() {
    auto folder = config_folder();
    if (!folder) return std::nullopt;
    return join_path(*folder, u"config.json");
}

Config load_config() {
    const auto folder = config_folder();
    if (!folder) return {};
    return read_config_file(config_files(), *folder).config;
}

void save_config(const Config& config) {
    const auto folder = config_folder();
    if (!folder) return;
    (void)write_config_file(config_files(), *folder, config);
}

void update_config(const std::function<void(Config&)>& change) {
    std::lock_guard lock(update_mutex());
    Config config = load_config();
    change(config);
    save_config(config);
}

bool keep_damaged_config() {
    const auto folder = config_folder();
    if (!folder) return false;
    std::lock_guard lock(update_mutex());
    LoadedConfig loaded = read_config_file(config_files(), *folder);
    if (!loaded.damaged) return false;
    // A settings file existed, so this is not a first run: no welcome balloon.
    loaded.config.onboarded = true;
    return write_config_file(config_files(), *folder, loaded.config).kept_damaged;
}

std::u16string save_folder(const Config& config) {
    if (config.save_dir) return *config.save_dir;
    return folder_with_default(std::nullopt, known_folder(FOLDERID_Pictures));
}

std::u16string video_folder(const Config& config) {
    if (config.video_dir) return *config.video_dir;
    return folder_with_default(std::nullopt, known_folder(FOLDERID_Videos));
}

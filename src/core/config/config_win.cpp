#include "core/config/config.h"

#include <shlobj.h>

#include <mutex>
#include <new>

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
    // Flushed before the move, so that the file always holds either the old or the
    // new record whole, also after a power cut.
    (void)write_file_replacing(join_path(*folder, u"config.json"),
                               {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, FileFlush::yes);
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

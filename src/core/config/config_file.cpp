#include "core/config/config_file.h"

#include "core/output/output.h"

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

LoadedConfig read_config_file(const ConfigFilePort& files, const std::u16string& folder) {
    const std::optional<std::string> bytes = files.read(join_path(folder, config_file_name));
    if (!bytes) return {};
    std::optional<Config> config = parse_config(*bytes);
    if (!config) return LoadedConfig{Config{}, true};
    return LoadedConfig{std::move(*config), false};
}

SavedConfig write_config_file(const ConfigFilePort& files, const std::u16string& folder, const Config& config) {
    SavedConfig saved;
    const std::optional<std::string> bytes = format_config(config);
    if (!bytes) return saved;
    // A failure here makes the writes below fail, silently too.
    (void)files.create_folder(folder);
    const std::u16string path = join_path(folder, config_file_name);
    // Read again rather than trusting an earlier load: the user may have edited the
    // file since, and whatever is there now is what the write would replace.
    if (const std::optional<std::string> old = files.read(path); old && !parse_config(*old)) {
        if (!files.write(join_path(folder, damaged_config_file_name), bytes_of(*old))) return saved;
        saved.kept_damaged = true;
    }
    saved.written = files.write(path, bytes_of(*bytes)).has_value();
    return saved;
}

#pragma once
// config.json on disk, over a port of file operations: what a read gives, and what
// a write does with a file that holds no settings record. A file read whole that
// fails to decode (not UTF-8, malformed JSON, a wrong field) is the user's own
// settings with a typo in them: the next write keeps it as config.json.bad before
// writing the new record, so a hand-edited file is never lost to the defaults.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/config/config.h"

inline constexpr std::u16string_view config_file_name = u"config.json";
inline constexpr std::u16string_view damaged_config_file_name = u"config.json.bad";
// Said once by the tray at its start when it kept a damaged file.
inline constexpr std::string_view damaged_config_notice =
    "The settings file could not be read. It was kept as config.json.bad, and the defaults are used.";

// The file operations the settings file needs; the Windows ones are in
// config_win.cpp, tests use their own.
struct ConfigFilePort {
    // The whole file; nullopt when there is none or it could not be read whole
    // (locked by another program, say), which is no sign of damage.
    std::function<std::optional<std::string>(const std::u16string& path)> read;
    // Creates the folder with its missing ancestors.
    std::function<Status(const std::u16string& folder)> create_folder;
    // The bytes as the whole content of path, replacing what is there in one move.
    std::function<Status(const std::u16string& path, std::span<const std::uint8_t> bytes)> write;
};

struct LoadedConfig {
    // The file's record, or the defaults when it has none.
    Config config;
    // Read whole, but not a settings record.
    bool damaged = false;
};

// config.json in folder.
LoadedConfig read_config_file(const ConfigFilePort& files, const std::u16string& folder);

struct SavedConfig {
    // A damaged config.json was kept as config.json.bad.
    bool kept_damaged = false;
    bool written = false;
};

// Writes the record as config.json in folder, creating the folder. A damaged
// config.json there is first kept as config.json.bad (replacing an older one), its
// bytes as they were read; when that fails nothing is written, so the damaged file
// stays. A record that cannot be formatted (a path that is not valid Unicode)
// writes nothing either.
SavedConfig write_config_file(const ConfigFilePort& files, const std::u16string& folder, const Config& config);

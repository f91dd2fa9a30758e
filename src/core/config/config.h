#pragma once
// The persisted settings: one record, kept in config.json under the user's roaming
// application-data folder. Every operation loads the file afresh; reading never
// fails (a missing or damaged file gives the defaults) and writing never reports.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct Config {
    // Field order is the order of the keys in the file and of the array form.
    std::optional<std::u16string> save_dir;  // none: the Pictures default of save_folder
    std::uint64_t last_style = 0;
    std::uint32_t export_scale = 1;
    bool onboarded = false;
    bool record_gif = false;
    std::string record_audio = "off";         // "off", "system" or "mic"; kept as read
    std::optional<std::u16string> video_dir;  // none: the Videos default of video_folder
    friend bool operator==(const Config&, const Config&) = default;
};

// --- Portable: the file's text and the folder rules ---

// The record a file's bytes describe, or nullopt when the file cannot be used
// (invalid UTF-8, a byte-order mark, malformed JSON, a wrong type, a value out of
// range, a duplicate key, too many array elements, trailing text).
std::optional<Config> parse_config(std::string_view bytes);
// The exact bytes of config.json for a record; nullopt when a set path holds an
// unpaired surrogate (it cannot be written as a JSON string).
std::optional<std::string> format_config(const Config& config);

// The folder rule of save_folder and video_folder: the configured folder when set
// (even an empty one); else the known folder (nullopt: its lookup failed) joined
// with "Zandroval": an empty known folder gives "Zandroval", a failure ".\Zandroval".
std::u16string folder_with_default(const std::optional<std::u16string>& configured,
                                   const std::optional<std::u16string>& known_folder);

// --- Windows ---

// %APPDATA%\zandroval\config.json; nullopt when the known folder is unavailable.
std::optional<std::u16string> config_path();
Config load_config();
// Writes the record silently. The file is replaced atomically (a temporary file in
// the same folder, flushed, then moved over config.json), so a crash or a full disk
// never leaves a truncated file. A damaged config.json is first kept as
// config.json.bad (config_file.h).
void save_config(const Config& config);
// Loads the record, applies one change and saves it at once, silently like
// save_config. Use it wherever one field is written, so that a record loaded
// earlier never undoes changes made meanwhile elsewhere. change must not call
// update_config itself.
void update_config(const std::function<void(Config&)>& change);
// At the tray's start: when config.json is damaged, writes the defaults in its
// place, marked onboarded (the program has run before), which keeps the damaged
// file as config.json.bad. True when it was kept, for the tray to say so.
bool keep_damaged_config();
// Folder for captures: save_dir, else Pictures\Zandroval. Creates nothing.
std::u16string save_folder(const Config& config);
// Folder for recordings: video_dir, else Videos\Zandroval. Creates nothing.
std::u16string video_folder(const Config& config);

/*
 * Tests read_config_file and write_config_file against an in-memory file store handed in as a
 * ConfigFilePort of three callbacks: a read, a second callback that takes a path and always
 * succeeds, and a write. FakeFiles maps paths to contents, can mark a path unreadable or
 * unwritable, and records the path of every attempted write in order. With it the tests check that
 * a damaged config.json is copied to config.json.bad before the new record is written. They also
 * check that a missing, unreadable or good file leaves no .bad, and that nothing is overwritten
 * when keeping the damaged file fails.
 */
#include "core/config/config_file.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const std::u16string folder = u"C:\\Users\\u\\AppData\\Roaming\\zandroval";
const std::u16string file = folder + u"\\config.json";
const std::u16string bad = folder + u"\\config.json.bad";

// Files in memory. A path in unreadable exists but cannot be read (held open by
// another program); a path in unwritable refuses writes.
struct FakeFiles {
    std::map<std::u16string, std::string> files;
    std::set<std::u16string> unreadable, unwritable;
    std::vector<std::u16string> writes;

    ConfigFilePort port() {
        return ConfigFilePort{
            [this](const std::u16string& path) -> std::optional<std::string> {
                // An unreadable path answers nullopt exactly as a missing one does, so the reader
                // cannot tell them apart and never calls a held file damaged.
                if (unreadable.contains(path) || !files.contains(path)) return std::nullopt;
                return files.at(path);
            },
            [](const std::u16string&) -> Status { return {}; },
            [this](const std::u16string& path, std::span<const std::uint8_t> bytes) -> Status {
                // The path is recorded before the unwritable check, so a refused write still shows
                // up in writes.
                writes.push_back(path);
                if (unwritable.contains(path)) return fail("access denied");
                files[path] = std::string(bytes.begin(), bytes.end());
                return {};
            },
        };
    }
};

// Two fields differ from the defaults, so a written record cannot be mistaken for an untouched
// default file.
Config changed() {
    Config config;
    config.last_style = 4;
    config.onboarded = true;
    return config;
}

}  // namespace

TEST(ConfigFile, ADamagedFileIsKeptAsBadBeforeTheNewRecordIsWritten) {
    // A hand-written path with a single backslash, not UTF-8, a field of the wrong
    // type: each is the user's file, kept byte for byte.
    const std::string damaged[] = {
        "{\n  \"save_dir\": \"D:\\Shots\",\n  \"last_style\": 2\n}",
        std::string("{\"save_dir\": \"\xff\"}"),
        "{\"export_scale\": 2.0}",
    };
    for (const std::string& bytes : damaged) {
        // A fresh store for each case, with an older .bad that the kept copy must replace.
        FakeFiles fake;
        fake.files[file] = bytes;
        fake.files[bad] = "an older damaged file";
        const LoadedConfig loaded = read_config_file(fake.port(), folder);
        EXPECT_TRUE(loaded.damaged) << bytes;
        EXPECT_EQ(loaded.config, Config{}) << bytes;

        const SavedConfig saved = write_config_file(fake.port(), folder, changed());
        EXPECT_TRUE(saved.kept_damaged) << bytes;
        EXPECT_TRUE(saved.written) << bytes;
        EXPECT_EQ(fake.files[bad], bytes);
        EXPECT_EQ(fake.files[file], *format_config(changed()));
        // Order matters: the damaged bytes are saved as .bad before config.json is overwritten.
        EXPECT_EQ(fake.writes, (std::vector<std::u16string>{bad, file}));
        // The file is whole again: the next write keeps nothing more.
        EXPECT_FALSE(read_config_file(fake.port(), folder).damaged);
        EXPECT_FALSE(write_config_file(fake.port(), folder, Config{}).kept_damaged);
        EXPECT_EQ(fake.files[bad], bytes);
    }
}

TEST(ConfigFile, AMissingUnreadableOrGoodFileLeavesNoBadFile) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        bool unreadable;
        Config read;
    };
    Config three;
    three.last_style = 3;
    // The held file's truncated JSON would be damaged if it could be read, but an unreadable file
    // gives defaults and is overwritten with no .bad. Unknown keys with nested values leave a file
    // good.
    const Case cases[] = {
        {"missing", std::nullopt, false, Config{}},
        {"held by another program", "{\"last_style\": 1,", true, Config{}},
        {"good", "{\"last_style\": 3, \"unknown\": [1, {\"a\": null}]}", false, three},
    };
    for (const Case& c : cases) {
        FakeFiles fake;
        if (c.bytes) fake.files[file] = *c.bytes;
        if (c.unreadable) fake.unreadable.insert(file);
        const LoadedConfig loaded = read_config_file(fake.port(), folder);
        EXPECT_FALSE(loaded.damaged) << c.what;
        EXPECT_EQ(loaded.config, c.read) << c.what;

        const SavedConfig saved = write_config_file(fake.port(), folder, changed());
        EXPECT_FALSE(saved.kept_damaged) << c.what;
        EXPECT_TRUE(saved.written) << c.what;
        EXPECT_FALSE(fake.files.contains(bad)) << c.what;
        EXPECT_EQ(fake.files[file], *format_config(changed())) << c.what;
    }
}

TEST(ConfigFile, ADamagedFileThatCannotBeKeptIsNotOverwritten) {
    FakeFiles fake;
    fake.files[file] = "{\"onboarded\": 1}";
    // With .bad refusing writes, the damaged file must not be overwritten, and the only write
    // attempted is to .bad.
    fake.unwritable.insert(bad);
    const SavedConfig saved = write_config_file(fake.port(), folder, changed());
    EXPECT_FALSE(saved.kept_damaged);
    EXPECT_FALSE(saved.written);
    EXPECT_EQ(fake.files[file], "{\"onboarded\": 1}");
    EXPECT_EQ(fake.writes, std::vector<std::u16string>{bad});

    // A record that cannot be written leaves both as they are.
    FakeFiles unicode;
    unicode.files[file] = "{\"onboarded\": 1}";
    Config surrogate;
    surrogate.save_dir = std::u16string(1, char16_t(0xD800));
    // Formatting fails on the lone high surrogate before any write, so neither .bad nor
    // config.json is attempted, even though the file on disk is damaged.
    EXPECT_FALSE(write_config_file(unicode.port(), folder, surrogate).written);
    EXPECT_TRUE(unicode.writes.empty());
}

// The settings file in the prefix's real roaming application-data folder.
#include "core/config/config.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "core/base/file_win.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/output/output.h"

namespace {

// An absent or unreadable file reads as the text "<missing>", so it never compares equal to an
// expected empty file.
std::string read_text(const std::u16string& path) {
    auto bytes = read_file_whole(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// ASSERT_TRUE in a void helper ends only this helper on failure, and the calling test then goes
// on.
void write_text(const std::u16string& path, std::string_view text) {
    ASSERT_TRUE(write_file_whole(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

// Any failure to read attributes counts as absent, whether the path is missing or cannot be
// reached.
bool exists(const std::u16string& path) { return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in the settings folder other than config.json (leftover temporary files).
std::vector<std::wstring> stray_files(const std::u16string& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // The "*" pattern lists every entry. Skipping ".", ".." and config.json leaves only extra
    // names, such as a temporary left by a failed save.
    HANDLE find = FindFirstFileW(to_wide(join_path(folder, u"*")).c_str(), &data);
    // A folder that cannot be listed gives an empty list, so it passes as having no strays.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L".." && name != L"config.json") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Keeps whatever config.json the prefix had and puts it back afterwards.
class ConfigFile : public testing::Test {
protected:
    void SetUp() override {
        auto p = config_path();
        ASSERT_TRUE(p);
        path = *p;
        folder = path.substr(0, path.size() - std::u16string_view(u"\\config.json").size());
        if (auto bytes = read_file_whole(path)) saved = std::move(*bytes);
        DeleteFileW(to_wide(path).c_str());
    }
    // Puts back the kept bytes or deletes what the test wrote. A config.json.bad is not touched
    // here, so a test that makes one deletes it itself.
    void TearDown() override {
        if (saved) ASSERT_TRUE(write_file_whole(path, *saved));
        else DeleteFileW(to_wide(path).c_str());
    }
    std::u16string path, folder;
    std::optional<std::vector<std::uint8_t>> saved;
};

// The path should start with a drive letter, so units 1 and 2 are ":\". An explicit empty save_dir
// stays empty and does not fall back to the default folder, while Config{}'s null fields give the
// known folders.
TEST_F(ConfigFile, PathAndFoldersAreTheKnownFolders) {
    EXPECT_TRUE(path.ends_with(u"\\AppData\\Roaming\\zandroval\\config.json")) << utf16_to_utf8_lossy(path);
    EXPECT_EQ(path.substr(1, 2), u":\\");
    const std::u16string pictures = save_folder(Config{});
    const std::u16string videos = video_folder(Config{});
    EXPECT_TRUE(pictures.ends_with(u"\\Pictures\\Zandroval")) << utf16_to_utf8_lossy(pictures);
    EXPECT_TRUE(videos.ends_with(u"\\Videos\\Zandroval")) << utf16_to_utf8_lossy(videos);
    Config chosen;
    chosen.save_dir = u"";
    chosen.video_dir = u"E:\\clips";
    EXPECT_EQ(save_folder(chosen), u"");
    EXPECT_EQ(video_folder(chosen), u"E:\\clips");
}

// Loading with no file gives defaults and must not create the file.
TEST_F(ConfigFile, MissingFileGivesDefaultsAndStaysMissing) {
    EXPECT_EQ(load_config(), Config{});
    EXPECT_FALSE(exists(path));
}

TEST_F(ConfigFile, SaveWritesTheExactBytesAndReloads) {
    save_config(Config{});
    EXPECT_EQ(read_text(path),
              "{\n  \"save_dir\": null,\n  \"last_style\": 0,\n  \"export_scale\": 1,\n  \"onboarded\": false,\n"
              "  \"record_gif\": false,\n  \"record_audio\": \"off\",\n  \"video_dir\": null\n}");
    Config config;
    config.save_dir = u"D:\\x \u00e9\U0001F600";
    config.last_style = 4;
    config.record_audio = "mic";
    save_config(config);
    EXPECT_NE(read_text(path).find("\"save_dir\": \"D:\\\\x \xC3\xA9\xF0\x9F\x98\x80\","), std::string::npos);
    EXPECT_EQ(load_config(), config);
    EXPECT_TRUE(stray_files(folder).empty());
}

// 2.0 is a fraction, which the parser rejects, so the whole file gives defaults. Loading never
// rewrites it.
TEST_F(ConfigFile, DamagedFileGivesDefaultsAndStaysUntouched) {
    const std::string damaged = "{\"last_style\": 3, \"export_scale\": 2.0}";
    write_text(path, damaged);
    EXPECT_EQ(load_config(), Config{});
    EXPECT_EQ(read_text(path), damaged);
}

// What the tray's start, the first-run mark, a picked style and the settings window
// all come to: a save over a damaged file keeps it beside the new one.
TEST_F(ConfigFile, ASaveOverADamagedFileKeepsItAsBad) {
    // The damaged text holds "\S", an escape that JSON does not have. It must replace the older
    // .bad content.
    const std::u16string bad = path + u".bad";
    write_text(bad, "an older damaged file");
    const std::string damaged = "{\n  \"save_dir\": \"D:\\Shots\",\n  \"last_style\": 2\n}";
    write_text(path, damaged);

    EXPECT_TRUE(keep_damaged_config());
    EXPECT_EQ(read_text(bad), damaged);
    Config expected;
    expected.onboarded = true;
    // After the damaged file is kept, the reloaded record has defaults with onboarded set.
    EXPECT_EQ(load_config(), expected);
    EXPECT_FALSE(keep_damaged_config());  // once: the file is whole again

    // A number for a boolean is damaged too. update_config keeps it as .bad and writes defaults
    // with only last_style changed.
    write_text(path, "{\"onboarded\": 1}");
    update_config([](Config& c) { c.last_style = 5; });
    EXPECT_EQ(read_text(bad), "{\"onboarded\": 1}");
    EXPECT_EQ(load_config().last_style, 5u);
    EXPECT_TRUE(DeleteFileW(to_wide(bad).c_str()));
    EXPECT_TRUE(stray_files(folder).empty());
}

TEST_F(ConfigFile, UnwritablePathKeepsTheOldFile) {
    Config old;
    old.last_style = 2;
    save_config(old);
    Config bad;
    // 0xDC00 is a lone low surrogate, which format_config refuses, so this save writes nothing and
    // leaves no temporary.
    bad.video_dir = std::u16string(u"C:\\v") + char16_t(0xDC00);
    save_config(bad);
    EXPECT_EQ(load_config(), old);
    EXPECT_TRUE(stray_files(folder).empty());
}

// A write that cannot replace config.json leaves the previous file whole and no
// temporary file behind.
TEST_F(ConfigFile, FailedReplaceKeepsTheOldFileWhole) {
    Config old;
    old.export_scale = 3;
    save_config(old);
    const std::string before = read_text(path);
    {
        // Held open without delete sharing: the file cannot be replaced meanwhile.
        HANDLE held = CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Config next;
        next.export_scale = 2;
        save_config(next);
        CloseHandle(held);
    }
    EXPECT_EQ(read_text(path), before);
    EXPECT_TRUE(stray_files(folder).empty());
}

TEST_F(ConfigFile, UpdateChangesOneFieldOfTheFile) {
    Config stale = load_config();  // a copy kept a while, as a capture's flow keeps it
    Config elsewhere;
    elsewhere.export_scale = 3;
    elsewhere.save_dir = u"C:\\mine";
    save_config(elsewhere);  // the settings window writes meanwhile
    // update_config works on the file as it is now, not on the stale copy. The export_scale and
    // save_dir that save_config wrote meanwhile survive, and only last_style changes.
    update_config([](Config& c) { c.last_style = 5; });
    Config expected = elsewhere;
    expected.last_style = 5;
    EXPECT_EQ(load_config(), expected);
    (void)stale;
}

}  // namespace

/*
 * Checks on the real desktop that open_folder will not run a batch file handed to it as a folder
 * path. The same script is then passed to open_file, which must run it, so a missing marker file
 * really means a refusal and not a check that can never see a run. The helpers poll for the marker
 * that the script writes.
 */
#include "core/output/shell_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fmt/format.h>

#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/output/output.h"

namespace {

bool exists(const std::u16string& path) { return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Polls every 50 ms until ms has passed, then checks once more, so a file made during the last
// sleep still counts. For example, ms 3000 gives 60 checks in the loop plus the final one.
bool appears_within(const std::u16string& path, DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 50) {
        if (exists(path)) return true;
        Sleep(50);
    }
    return exists(path);
}

// A configured "folder" that is in fact a program must never run.
TEST(ShellActions, OpenFolderRefusesAFile) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::u16string folder =
        join_path(to_u16(temp), utf8_to_utf16_lossy(fmt::format("zandroval-shell-{}", GetCurrentProcessId())));
    ASSERT_TRUE(create_folder_all(folder));
    const std::u16string marker = join_path(folder, u"ran.txt");
    const std::u16string script = join_path(folder, u"run.bat");
    const std::string body = fmt::format("@echo ran> \"{}\"\r\n", utf16_to_utf8_lossy(marker));
    ASSERT_TRUE(write_file_whole(script, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}));

    open_folder(script);
    // Three seconds is taken as long enough for a started batch run to write the marker.
    EXPECT_FALSE(appears_within(marker, 3000)) << "open_folder ran a file";

    // The same file through open_file does run: the check above can see a run.
    open_file(script);
    EXPECT_TRUE(appears_within(marker, 15000));
    // A short pause before cleanup, so the script that wrote the marker has time to finish before
    // the file is deleted.
    Sleep(200);
    DeleteFileW(to_wide(marker).c_str());
    DeleteFileW(to_wide(script).c_str());
    RemoveDirectoryW(to_wide(folder).c_str());
}

}  // namespace

#include "core/output/shell_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/utf.h"
#include "core/base/winapi.h"

namespace {

// "Show in folder" names Explorer by its full path: a bare "explorer.exe" is looked
// for in the current folder first, and a program planted there (Downloads) would run
// in its place. (Wine's own search finds its Explorer before the current folder, so
// a planted copy cannot show the fault here; the path that is built can.)
TEST(ShellActions, ExplorerIsTheOneInTheSystemsWindowsFolder) {
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    ASSERT_GT(length, 0u);
    const std::u16string explorer = explorer_program();
    EXPECT_EQ(explorer, to_u16(std::wstring_view(windows, length)) + u"\\explorer.exe");
    // A drive and a root: nothing left for a search to resolve.
    ASSERT_GE(explorer.size(), 3u);
    EXPECT_EQ(explorer.substr(1, 2), u":\\") << utf16_to_utf8_lossy(explorer);
    const DWORD attributes = GetFileAttributesW(to_wide(explorer).c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << utf16_to_utf8_lossy(explorer);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace

/*
 * Exercises saving captures and whole-file writes against the real Windows file system, each in
 * its own temporary folder. save_capture_png creates missing folders, names the file from the
 * local time and the style, and returns the absolute path; it takes either a RasterImage or PNG
 * bytes already encoded, with a time the caller fixed. The failure tests check which errors keep
 * only the platform's code and which gain a "write png" context, and that a failed write leaves no
 * temporary file. write_file_whole is shown to wait for a file held open for a moment and to give
 * up with the platform's error.
 */
#include "core/output/output.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <windows.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/base/file_win.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/output/png.h"

namespace {

// Builds a path under the user's temp folder from the tag, the process id and a counter, so each
// call in a run gets a new name; the folder itself is not created here.
std::u16string unique_temp_folder(const char* tag) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    return join_path(to_u16(temp), utf8_to_utf16_lossy(
                                       fmt::format("zandroval-test-{}-{}-{}", tag, GetCurrentProcessId(), counter++)));
}

RasterImage sample_image() {
    RasterImage image = blank_raster(7, 3);
    // Values i * 13 wrap past 255, so every channel, alpha included, varies, and a swapped or
    // dropped channel shows up after decoding.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 13);
    return image;
}

// Reads and decodes a PNG into four-channel pixels; any failure gives an empty image, which then
// compares unequal to the expected one.
RasterImage decode_file(const std::u16string& path) {
    auto bytes = read_file_whole(path);
    RasterImage image;
    if (!bytes) return image;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes->data(), int(bytes->size()), &w, &h, &n, 4);
    if (data == nullptr) return image;
    image.width = std::uint32_t(w), image.height = std::uint32_t(h);
    image.pixels.assign(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    return image;
}

TEST(SaveCapture, CreatesTheFolderAndWritesTheNamedFile) {
    // Two levels of folders that do not exist yet, so the save must create both.
    const std::u16string folder = join_path(join_path(unique_temp_folder("save"), u"a"), u"b");
    const RasterImage image = sample_image();
    const auto path = save_capture_png(image, "Aurora", folder);
    ASSERT_TRUE(path) << one_line(path.error());
    ASSERT_TRUE(path->starts_with(folder + u"\\")) << utf16_to_utf8_lossy(*path);
    const std::string name = utf16_to_utf8_lossy(path->substr(folder.size() + 1));
    // Eight digits of date and nine of time with milliseconds, then the lowercased style.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(zandroval-\d{8}-\d{9}-aurora\.png)"))) << name;
    EXPECT_EQ(decode_file(*path), image);

    // The form that takes PNG bytes already made writes the same picture, named for
    // the time its caller took before encoding.
    const LocalTime before_encoding{2024, 1, 31, 23, 59, 59, 26};
    const auto png = encode_png(image);
    ASSERT_TRUE(png);
    const auto second = save_capture_png(*png, "None", folder, before_encoding);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->ends_with(u"\\zandroval-20240131-235959026-none.png")) << utf16_to_utf8_lossy(*second);
    EXPECT_EQ(decode_file(*second), image);
}

TEST(SaveCapture, RelativeFolderGivesAnAbsolutePath) {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::u16string relative = utf8_to_utf16_lossy(fmt::format("zandroval-rel-{}", GetCurrentProcessId()));
    const auto path = save_capture_png(sample_image(), "Deep", relative);
    ASSERT_TRUE(path) << one_line(path.error());
    // The relative folder is resolved against the current directory; the file and folder land in
    // the working directory, so they are removed here.
    EXPECT_TRUE(path->starts_with(join_path(to_u16(cwd), relative) + u"\\")) << utf16_to_utf8_lossy(*path);
    DeleteFileW(to_wide(*path).c_str());
    RemoveDirectoryW(to_wide(relative).c_str());
}

TEST(SaveCapture, FolderThatIsAFileFailsWithThePlatformError) {
    const std::u16string file = unique_temp_folder("file");
    ASSERT_TRUE(write_file_whole(file, std::vector<std::uint8_t>{1}));
    // The parent of the target folder is a file, so the folder cannot be created.
    const auto saved = save_capture_png(sample_image(), "Slate", join_path(file, u"sub"));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code_kind, ErrorCodeKind::Win32);
    // One link in the chain: the platform's error with no context text added.
    EXPECT_EQ(saved.error().chain.size(), 1u) << one_line(saved.error());  // no context text
    // Creating a folder at the file's own path fails as well.
    EXPECT_FALSE(create_folder_all(file));
}

TEST(SaveCapture, EncoderOrFileFailureHasTheWritePngContext) {
    const std::u16string folder = unique_temp_folder("wp");
    ASSERT_TRUE(create_folder_all(folder));
    // Width 5 with height 0 and no pixels.
    RasterImage empty;  // the encoder refuses a zero-sized picture
    empty.width = 5;
    const auto refused = save_capture_png(empty, "Pop", folder);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().outermost(), "write png");
    // The outer "write png" context over the encoder's own error.
    EXPECT_EQ(refused.error().chain.size(), 2u);
}

// Lists a folder's entries, leaving out "." and ".."; a folder that cannot be searched gives an
// empty list.
std::vector<std::u16string> names_in(const std::u16string& folder) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(to_wide(join_path(folder, u"*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::u16string name = to_u16(found.cFileName);
        if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The capture's name is taken by a folder: the move at the end fails. No picture
// and no temporary file stay behind, and the platform's error comes through whole.
TEST(SaveCapture, AFailedMoveLeavesNoFileAndKeepsTheError) {
    const std::u16string folder = unique_temp_folder("move");
    const LocalTime time{2024, 1, 31, 23, 59, 59, 26};
    const std::u16string name = u"zandroval-20240131-235959026-aurora.png";
    // A folder with the exact name the save will choose for this time and style.
    ASSERT_TRUE(create_folder_all(join_path(folder, name)));
    const auto png = encode_png(sample_image());
    ASSERT_TRUE(png);
    const auto saved = save_capture_png(*png, "Aurora", folder, time);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().outermost(), "write png");
    ASSERT_EQ(saved.error().chain.size(), 2u);
    EXPECT_EQ(saved.error().code_kind, ErrorCodeKind::Win32);
    EXPECT_NE(saved.error().code, 0u);
    // The second link is the platform's own text for the code the error carries.
    EXPECT_EQ(saved.error().chain[1], one_line(win32_error(saved.error().code)));
    // Only the blocking folder is left: no picture and no temporary file.
    EXPECT_EQ(names_in(folder), std::vector<std::u16string>{name});
    EXPECT_TRUE(GetFileAttributesW(to_wide(join_path(folder, name)).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(to_wide(join_path(folder, name)).c_str());

    // The same save with the folder gone writes the picture, and nothing else.
    ASSERT_TRUE(save_capture_png(*png, "Aurora", folder, time));
    EXPECT_EQ(names_in(folder), std::vector<std::u16string>{name});
    EXPECT_EQ(decode_file(join_path(folder, name)), sample_image());
    // Process ids come round again under Wine: a later run must find no folder here.
    DeleteFileW(to_wide(join_path(folder, name)).c_str());
    RemoveDirectoryW(to_wide(folder).c_str());
}

// A virus scanner or sync client that has the finished file open, without delete
// sharing, for a moment: the move over it is refused while it is held, and the write
// waits for it instead of failing. Held past the limit, the write fails with the
// platform's error and leaves the old file and no temporary one.
TEST(SaveCapture, AFileHeldOpenForAMomentIsStillReplaced) {
    const std::u16string folder = unique_temp_folder("held");
    ASSERT_TRUE(create_folder_all(folder));
    const std::u16string path = join_path(folder, u"held.png");
    ASSERT_TRUE(write_file_whole(path, std::vector<std::uint8_t>{1}));
    auto hold = [&] {
        // Opens the file for reading and shares only reading, so the platform refuses to replace
        // it while this handle stays open.
        return CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };

    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The platform refuses the move while the file is held.
    const std::u16string other = join_path(folder, u"other.bin");
    ASSERT_TRUE(write_file_whole(other, std::vector<std::uint8_t>{9}));
    // A direct move shows the refusal first, and its code is kept for the give-up check below.
    EXPECT_FALSE(MoveFileExW(to_wide(other).c_str(), to_wide(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    const DWORD refused = GetLastError();
    EXPECT_TRUE(refused == ERROR_SHARING_VIOLATION || refused == ERROR_ACCESS_DENIED) << refused;
    DeleteFileW(to_wide(other).c_str());

    // Releases the hold after 300 ms, while write_file_whole is waiting on it.
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(held);
    });
    const Status written = write_file_whole(path, std::vector<std::uint8_t>{2, 3});
    release.join();
    ASSERT_TRUE(written) << one_line(written.error());
    EXPECT_EQ(read_file_whole(path), (std::vector<std::uint8_t>{2, 3}));
    // The wait left no temporary file beside the replaced one.
    EXPECT_EQ(names_in(folder), std::vector<std::u16string>{u"held.png"});

    held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // This time the handle stays open until the write returns, so the write must give up.
    const Status given_up = write_file_whole(path, std::vector<std::uint8_t>{4});
    CloseHandle(held);
    ASSERT_FALSE(given_up);
    EXPECT_EQ(given_up.error().code_kind, ErrorCodeKind::Win32);
    // The write fails with the same code the direct move got above.
    EXPECT_EQ(given_up.error().code, refused);
    EXPECT_EQ(read_file_whole(path), (std::vector<std::uint8_t>{2, 3}));
    EXPECT_EQ(names_in(folder), std::vector<std::u16string>{u"held.png"});
    DeleteFileW(to_wide(path).c_str());
    RemoveDirectoryW(to_wide(folder).c_str());
}

TEST(PngFile, WritesAndReplaces) {
    const std::u16string folder = unique_temp_folder("png");
    ASSERT_TRUE(create_folder_all(folder));
    const std::u16string path = join_path(folder, u"icon-256.png");
    // An existing larger file, 100000 bytes, that the PNG must replace.
    ASSERT_TRUE(write_file_whole(path, std::vector<std::uint8_t>(100000, 7)));
    const RasterImage image = sample_image();
    ASSERT_TRUE(write_png_file(path, image));
    EXPECT_EQ(decode_file(path), image);
}

}  // namespace

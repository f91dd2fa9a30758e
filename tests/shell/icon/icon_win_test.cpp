// End to end: "--icon" of the real zandroval.exe, and the icon and version records
// the build put into the executable.
#include <windows.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "shell/icon/icon.h"
#include "support/process_win.h"

namespace {

// Reads the whole file as bytes. If the file cannot be opened, the stream fails and the result is
// empty. The callers' size asserts then report it.
std::vector<std::uint8_t> read_file(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 16-bit read, low byte first: bytes 07 00 give 7. It does no bounds check of its
// own, so callers check the length before reading.
std::uint32_t u16_at(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// Builds a 32-bit value from two 16-bit halves, the lower address holding the low half.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return u16_at(b, at) | (u16_at(b, at + 2) << 16);
}

// The folder holding a file (everything before its last backslash).
std::wstring parent(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// The ICO file the build made for the executable's resource: <build>\icon\zandroval.ico,
// beside <build>\src\zandroval.exe.
std::wstring built_ico() { return parent(parent(zandroval_exe())) + L"\\icon\\zandroval.ico"; }

// The directory of this test program, for its output files.
std::wstring test_dir() {
    // GetModuleFileNameW returns the number of characters it copied. Using that count keeps the
    // terminator out of the string.
    wchar_t buffer[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return parent(std::wstring(buffer, n));
}

// Decoded pixels, four bytes per pixel in R, G, B, A order, row by row. When decoding fails, the
// sizes stay zero and the bytes empty.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
Image decode(std::span<const std::uint8_t> png) {
    Image image;
    int channels = 0;
    // Asking for 4 channels makes the library return RGBA whatever the source holds; `channels`
    // only receives the file's own count. A 256 x 256 image thus copies 256*256*4 = 262144 bytes.
    stbi_uc* p = stbi_load_from_memory(png.data(), int(png.size()), &image.width, &image.height, &channels, 4);
    if (p != nullptr) {
        image.rgba.assign(p, p + std::size_t(image.width) * image.height * 4);
        stbi_image_free(p);
    }
    return image;
}

// The seven images of an ICO file.
std::vector<std::span<const std::uint8_t>> ico_images(const std::vector<std::uint8_t>& ico) {
    // The header holds a reserved word at 0, the type at 2 and the image count at 4. Each
    // directory entry is 16 bytes from offset 6, with the image's length at entry byte 8 and its
    // file offset at byte 12. So entry 2 starts at 6 + 32 = 38.
    std::vector<std::span<const std::uint8_t>> images;
    // Too short to hold the count word: no images.
    if (ico.size() < 6) return images;
    for (std::uint32_t i = 0; i < u16_at(ico, 4); ++i) {
        std::size_t e = 6 + 16 * i;
        // The loop stops at the first entry that runs past the file, or whose image would, so a
        // damaged file yields fewer images rather than reading out of range.
        if (e + 16 > ico.size()) break;
        std::uint32_t length = u32_at(ico, e + 8), offset = u32_at(ico, e + 12);
        if (std::size_t(offset) + length > ico.size()) break;
        images.push_back(std::span(ico).subspan(offset, length));
    }
    return images;
}

// Frees the loaded module when the test leaves scope, including through an ASSERT's early return.
// A null module is allowed and skipped.
struct ModuleOwner {
    HMODULE module;
    ~ModuleOwner() {
        if (module) FreeLibrary(module);
    }
};

// Returns a span into the loaded module's own memory, valid only while the module stays loaded. It
// is empty when the resource is missing or cannot be loaded.
std::span<const std::uint8_t> resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return {};
    return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(module, found)};
}

}  // namespace

// Stale outputs are deleted first, so the command itself must create the nested folder and both
// files. RemoveDirectoryW only removes "nested" if it is empty, and leaves its parent in place.
TEST(IconCommand, WritesBothFilesIntoANewFolder) {
    const std::wstring folder = test_dir() + L"\\icon-command-out\\nested";
    const std::wstring ico_path = folder + L"\\zandroval.ico";
    DeleteFileW(ico_path.c_str());
    DeleteFileW((folder + L"\\icon-256.png").c_str());
    RemoveDirectoryW(folder.c_str());

    ProcessResult run = run_process(zandroval_exe(), {L"--icon", folder});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u) << run.stderr_text;
    EXPECT_EQ(run.stderr_text, "icon: " + utf16_to_utf8_lossy(to_u16(ico_path)) + " + icon-256.png (7 sizes)\n");

    std::vector<std::uint8_t> ico = read_file(ico_path);
    // 118 bytes is the 6-byte header plus seven 16-byte directory entries (6 + 7*16).
    ASSERT_GE(ico.size(), 118u);
    // Header: reserved 0, type 1, count 7, each a little-endian 16-bit word.
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin(), ico.begin() + 6), (std::vector<std::uint8_t>{0, 0, 1, 0, 7, 0}));
    std::vector<std::span<const std::uint8_t>> images = ico_images(ico);
    ASSERT_EQ(images.size(), 7u);
    std::vector<Image> decoded;
    for (std::size_t i = 0; i < 7; ++i) {
        decoded.push_back(decode(images[i]));
        // The images appear in icon_sizes order. Index 0 is the 256-pixel one, which the PNG is
        // compared with below.
        EXPECT_EQ(decoded[i].width, int(icon_sizes[i]));
        EXPECT_EQ(decoded[i].height, int(icon_sizes[i]));
    }
    Image png = decode(read_file(folder + L"\\icon-256.png"));
    EXPECT_EQ(png.width, 256);
    // The PNG equals the largest icon image pixel for pixel.
    EXPECT_EQ(png.rgba, decoded[0].rgba);
    // Alpha of pixel (x, y) sits at (y*256 + x)*4 + 3. The centre (128, 128) gives 131587, and (0,
    // 50) gives 51203.
    EXPECT_EQ(decoded[0].rgba[3], 0);                            // corner transparent
    EXPECT_EQ(decoded[0].rgba[(128 * 256 + 128) * 4 + 3], 255);  // centre opaque
    EXPECT_EQ(decoded[0].rgba[(50 * 256 + 0) * 4 + 3], 253);     // on the corner arc
}

TEST(IconCommand, ExistingFileInPlaceOfTheFolderFailsWithTheSystemError) {
    // The file stands where a parent folder must go, so folder creation fails. Opening the stream
    // rewrites it on each run, and it is left behind afterwards.
    const std::wstring blocker = test_dir() + L"\\icon-command-blocker";
    { std::ofstream(blocker.c_str()) << "x"; }
    ProcessResult run = run_process(zandroval_exe(), {L"--icon", blocker + L"\\sub"});
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_NE(first_line(run.stderr_text).find("(os error "), std::string::npos) << run.stderr_text;
}

TEST(ExecutableResources, IconGroupOneHoldsTheGeneratedIcoImages) {
    // The ICO in the build folder is the reference that the resources inside the executable must
    // match byte for byte.
    std::vector<std::uint8_t> ico = read_file(built_ico());
    std::vector<std::span<const std::uint8_t>> images = ico_images(ico);
    ASSERT_EQ(images.size(), 7u) << "no generated icon at the build's icon folder";

    // Loading as a data file and image resource maps the executable for resource lookup without
    // running any of its code.
    ModuleOwner exe{
        LoadLibraryExW(zandroval_exe().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE)};
    ASSERT_NE(exe.module, nullptr) << GetLastError();
    std::span<const std::uint8_t> group = resource(exe.module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    // 6 + 14*7 = 104 bytes: the group header plus seven 14-byte entries.
    ASSERT_GE(group.size(), 6u + 14 * 7);
    // Same header layout as the ICO file: reserved 0, type 1, count 7.
    EXPECT_EQ(u16_at(group, 0), 0u);
    EXPECT_EQ(u16_at(group, 2), 1u);
    ASSERT_EQ(u16_at(group, 4), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(icon_sizes[i]);
        // GRPICONDIRENTRY: the ICO directory entry with a resource id in place of the offset.
        const std::size_t g = 6 + 14 * i;
        // The width and height bytes cannot hold 256, so a 256-pixel image is recorded as 0.
        EXPECT_EQ(group[g], icon_sizes[i] == 256 ? 0 : icon_sizes[i]);
        EXPECT_EQ(group[g + 1], icon_sizes[i] == 256 ? 0 : icon_sizes[i]);
        // Colour planes 1 and 32 bits per pixel, as words at entry bytes 4 and 6.
        EXPECT_EQ(u16_at(group, g + 4), 1u);
        EXPECT_EQ(u16_at(group, g + 6), 32u);
        // The byte count recorded in the group must equal that image's length in the ICO file.
        EXPECT_EQ(u32_at(group, g + 8), images[i].size());
        // The word at entry byte 12 is the RT_ICON resource id that holds this image's bytes.
        std::span<const std::uint8_t> image = resource(exe.module, MAKEINTRESOURCEW(u16_at(group, g + 12)), RT_ICON);
        ASSERT_EQ(image.size(), images[i].size());
        EXPECT_EQ(std::memcmp(image.data(), images[i].data(), image.size()), 0);
    }
}

TEST(ExecutableResources, VersionRecordNamesZandroval091) {
    ModuleOwner exe{
        LoadLibraryExW(zandroval_exe().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE)};
    ASSERT_NE(exe.module, nullptr);
    // Version resource id 1. Its binary layout is searched below rather than parsed.
    std::span<const std::uint8_t> version = resource(exe.module, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_FALSE(version.empty());
    // VS_FIXEDFILEINFO follows its signature: file and product version 0.9.1.0.
    const std::uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    // Only the first match of the signature counts.
    auto at = std::search(version.begin(), version.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, version.end());
    std::size_t fixed = std::size_t(at - version.begin());
    // 24 bytes cover the signature, the structure version and the four version words at offsets 8
    // to 20.
    ASSERT_GE(version.size(), fixed + 24);
    EXPECT_EQ(u32_at(version, fixed + 8), 0x00000009u);   // file version MS: 0.9
    EXPECT_EQ(u32_at(version, fixed + 12), 0x00010000u);  // file version LS: 1.0
    EXPECT_EQ(u32_at(version, fixed + 16), 0x00000009u);  // product version MS
    EXPECT_EQ(u32_at(version, fixed + 20), 0x00010000u);  // product version LS
    // The string table, UTF-16: each key is followed by its value.
    std::u16string text(reinterpret_cast<const char16_t*>(version.data()), version.size() / 2);
    // Finds the first occurrence of the key anywhere in the resource, and returns an empty string
    // if there is none.
    auto value_after = [&](std::u16string_view key) {
        std::size_t k = text.find(key);
        if (k == std::u16string::npos) return std::u16string();
        std::size_t v = k + key.size();
        while (v < text.size() && text[v] == 0) ++v;  // terminator and alignment
        // Reads up to the next zero unit. If the key ends the text, this is the terminator and the
        // value is empty.
        return std::u16string(text.c_str() + v);
    };
    EXPECT_EQ(value_after(u"ProductName"), u"Zandroval");
    EXPECT_EQ(value_after(u"ProductVersion"), u"0.9.1");
}

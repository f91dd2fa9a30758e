/*
 * Checks that writing a GIF to a file on Windows gives exactly the bytes that write_gif produces
 * in memory, and that those bytes decode back to the frames' pictures and timing. A file already
 * at the path is replaced, even when it is longer than the GIF. A frame list with nothing whole to
 * write leaves an empty file. A path inside a missing folder fails with the bare Win32 error and
 * creates no file.
 */
#include "recording/record/gif_export.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/file_win.h"
#include "core/base/winapi.h"
#include "support/gif_decoder.h"

namespace {

// The process id and a per-process counter make each call's name distinct, so tests and parallel
// runs never share a file.
std::u16string temp_path(const char* tag) {
    static int counter = 0;
    return temp_folder() +
           to_u16(wide_from_utf8(fmt::format("zandroval-gif-{}-{}-{}.gif", GetCurrentProcessId(), counter++, tag)));
}

// All pixels start opaque white; where x + y is even, red and green are zeroed, giving blue. For
// example (0,0) is blue and (1,0) is white.
GifFrame checker(std::uint32_t w, std::uint32_t h) {
    GifFrame frame{std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255), w, h};
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        if ((i % w + i / w) % 2 == 0) frame.pixels[i * 4] = frame.pixels[i * 4 + 1] = 0;
    return frame;
}

// CREATE_ALWAYS truncates or creates the file. The ASSERTs here return only from this helper, not
// from the calling test.
void write_bytes(const std::u16string& path, std::size_t count) {
    UniqueFile file(
        CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    ASSERT_TRUE(write_all(file.get(), std::vector<std::uint8_t>(count, 0xAB)).has_value());
}

}  // namespace

TEST(GifExportFile, ReplacesAnExistingFileWithTheGif) {
    const std::u16string path = temp_path("replace");
    write_bytes(path, 1 << 20);  // longer than the GIF: it must be emptied first
    // The second frame runs from time 1'000'000 to the stop at 3'000'000.
    GifFrameList list{{checker(6, 4), checker(6, 4)}, 3'000'000};
    list.frames[1].time = 1'000'000;
    const std::vector<GifFrame>& frames = list.frames;
    ASSERT_TRUE(export_gif(list, path).has_value());
    const auto bytes = read_file_whole(path);
    ASSERT_TRUE(bytes.has_value());
    std::vector<std::uint8_t> expected;
    // The reference bytes come from write_gif collecting every piece it emits into one buffer.
    ASSERT_TRUE(write_gif(frames, list.stop, [&](std::span<const std::uint8_t> piece) -> Status {
                    expected.insert(expected.end(), piece.begin(), piece.end());
                    return {};
                }).has_value());
    EXPECT_TRUE(*bytes == expected);
    const auto gif = decode_gif(*bytes);
    ASSERT_TRUE(gif.has_value());
    EXPECT_EQ(gif->images.size(), 2u);
    EXPECT_EQ(gif_image_rgba(*gif, gif->images[1]), frames[1].pixels);
    // 2'000'000 time units between the frame and the stop become a delay of 20 hundredths of a
    // second.
    EXPECT_EQ(gif->images[1].delay, 20);
    DeleteFileW(to_wide(path).c_str());
}

TEST(GifExportFile, NothingWholeToWriteLeavesAnEmptyFile) {
    const std::u16string path = temp_path("empty");
    write_bytes(path, 100);
    GifFrame short_frame = checker(3, 3);
    // One byte short of 3 * 3 * 4, the only frame is not whole. The export still succeeds, and it
    // truncates the 100-byte file.
    short_frame.pixels.pop_back();
    ASSERT_TRUE(export_gif(GifFrameList{{short_frame}, 0}, path).has_value());
    const auto bytes = read_file_whole(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->empty());
    DeleteFileW(to_wide(path).c_str());
}

TEST(GifExportFile, AFileThatCannotBeMadeIsTheFileSystemsErrorAlone) {
    // The folder does not exist, so creating the file fails with ERROR_PATH_NOT_FOUND.
    const std::u16string path = temp_folder() + u"zandroval-no-such-folder-7f3a\\out.gif";
    const Status status = export_gif(GifFrameList{{checker(2, 2)}, 0}, path);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code_kind, ErrorCodeKind::Win32);
    EXPECT_EQ(status.error().code, std::uint32_t(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(status.error().chain.size(), 1u);  // no context text
    // The failure leaves nothing at the path.
    EXPECT_EQ(GetFileAttributesW(to_wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
}

/*
 * Checks the byte blocks and the write order behind clipboard copies. dib_block turns a
 * four-byte-per-pixel RasterImage into a 40-byte header followed by three-byte pixels, in
 * bottom-up rows padded to four bytes, and refuses an image whose size would not fit the header.
 * hdrop_block lays one UTF-16 path after a 20-byte header. The generation tests show that a job's
 * copy runs only while no newer write has happened, and that the check and the write sit under one
 * lock shared with the main thread's writes.
 */
#include "core/output/clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/gate.h"

namespace {

// Reads four bytes at an offset as a little-endian unsigned value, the order the header fields are
// checked in; u16 below does the same for two bytes.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

TEST(ClipboardDib, OnePixelKeepsColourAndDropsAlpha) {
    RasterImage image = blank_raster(1, 1);
    // Input bytes 10, 20, 30 come out as 30, 20, 10 and the fourth input byte is dropped; the
    // block's trailing 0 is the row's padding from 3 bytes to 4.
    image.pixels = {10, 20, 30, 0};
    const auto dib = dib_block(image);
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->size(), 44u);
    EXPECT_EQ(u32(*dib, 0), 40u);
    EXPECT_EQ(u32(*dib, 4), 1u);
    EXPECT_EQ(u32(*dib, 8), 1u);
    EXPECT_EQ(u16(*dib, 12), 1);
    EXPECT_EQ(u16(*dib, 14), 24);
    EXPECT_EQ(u32(*dib, 16), 0u);
    // The field at offset 20 holds the pixel byte count: one row of 3 bytes padded to 4.
    EXPECT_EQ(u32(*dib, 20), 4u);
    for (std::size_t at : {24u, 28u, 32u, 36u}) EXPECT_EQ(u32(*dib, at), 0u);
    EXPECT_EQ((std::vector<std::uint8_t>(dib->begin() + 40, dib->end())), (std::vector<std::uint8_t>{30, 20, 10, 0}));
}

TEST(ClipboardDib, RowsBottomUpAndPadded) {
    // 5 x 2: each row 15 bytes of pixels and one zero byte.
    RasterImage image = blank_raster(5, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) {
            std::uint8_t* p = image.row(y) + x * 4;
            p[0] = std::uint8_t(100 * y + x), p[1] = 50, p[2] = 60, p[3] = 255;
        }
    const auto dib = dib_block(image);
    ASSERT_TRUE(dib);
    // Each row is 5 pixels at 3 bytes, 15 bytes padded to 16, times 2 rows, after the 40-byte
    // header.
    ASSERT_EQ(dib->size(), 40u + 16 * 2);
    EXPECT_EQ(u32(*dib, 20), 32u);
    for (std::uint32_t row = 0; row < 2; ++row) {
        const std::size_t at = 40 + row * 16;
        const std::uint32_t y = 1 - row;  // the image's bottom row comes first
        for (std::uint32_t x = 0; x < 5; ++x) {
            EXPECT_EQ((*dib)[at + x * 3 + 0], 60);
            EXPECT_EQ((*dib)[at + x * 3 + 1], 50);
            EXPECT_EQ((*dib)[at + x * 3 + 2], 100 * y + x);
        }
        EXPECT_EQ((*dib)[at + 15], 0);
    }
}

TEST(ClipboardDib, RowSizesRoundUpToFourBytes) {
    // Pairs of width and padded row size: width 7 gives 21 bytes, rounded up to 24, while width 4
    // gives exactly 12 and needs no padding.
    const std::pair<std::uint32_t, std::uint32_t> widths[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {7, 24}, {8, 24}};
    for (auto [w, row] : widths) {
        const auto dib = dib_block(blank_raster(w, 3));
        ASSERT_TRUE(dib);
        EXPECT_EQ(u32(*dib, 20), row * 3) << w;
        EXPECT_EQ(dib->size(), 40 + row * 3) << w;
    }
}

TEST(ClipboardDib, TooLargeForTheHeaderIsAnError) {
    // 37838 x 37838 at 3 bytes a pixel is just over 4 GiB: the 32-bit size would wrap.
    // The image's pixel vector is never read before the size check.
    RasterImage huge;
    huge.width = 37838;
    huge.height = 37838;
    const auto dib = dib_block(huge);
    ASSERT_FALSE(dib);
    EXPECT_EQ(one_line(dib.error()), "image too large for the clipboard: 37838x37838");
}

TEST(ClipboardHdrop, Layout) {
    const std::u16string path = u"C:\\shots\\a\U0001F600.png";  // one character outside the BMP: two units
    ASSERT_EQ(path.size(), 16u);
    const auto block = hdrop_block(path);
    // The 20-byte header, 32 bytes for the 16 units, and 4 zero bytes: one zero unit ends the path
    // and a second ends the list, both checked at once at offset 20 + 32 below.
    ASSERT_EQ(block.size(), 24u + 2 * 16);
    // The first field is the offset where the path begins, and the field at 16 is 1, marking the
    // path as wide characters.
    EXPECT_EQ(u32(block, 0), 20u);
    EXPECT_EQ(u32(block, 4), 0u);
    EXPECT_EQ(u32(block, 8), 0u);
    EXPECT_EQ(u32(block, 12), 0u);
    EXPECT_EQ(u32(block, 16), 1u);
    for (std::size_t i = 0; i < path.size(); ++i) EXPECT_EQ(u16(block, 20 + 2 * i), path[i]);
    EXPECT_EQ(u32(block, 20 + 2 * 16), 0u);
    // Twenty units give 20 + 40 + 4 = 64 bytes.
    EXPECT_EQ(hdrop_block(std::u16string(20, u'x')).size(), 64u);
}

TEST(ClipboardGeneration, ALaterWriteWinsOverAnOlderJob) {
    const std::uint64_t job = take_clipboard_generation();
    int writes = 0;
    auto write = [&] {
        ++writes;
        return Status{};
    };
    // with_clipboard_generation returns true when it ran the write and false when a newer
    // generation made it skip; until a newer write happens, the same job may copy more than once.
    EXPECT_EQ(with_clipboard_generation(job, write), true);  // still its own
    EXPECT_EQ(with_clipboard_generation(job, write), true);
    ASSERT_TRUE(with_new_clipboard_generation(write));        // the main thread copies
    EXPECT_EQ(with_clipboard_generation(job, write), false);  // skipped
    // A generation taken after the main thread's write is current again, while the older job stays
    // skipped.
    const std::uint64_t next_job = take_clipboard_generation();
    EXPECT_EQ(with_clipboard_generation(job, write), false);
    EXPECT_EQ(with_clipboard_generation(next_job, write), true);
    // Two writes by the first job, one by the main thread and one by next_job; the skipped calls
    // never ran the lambda.
    EXPECT_EQ(writes, 4);
    // A failed write is the write's error, not a skip.
    const auto failed = with_clipboard_generation(next_job, [] { return Status(fail("open clipboard")); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(one_line(failed.error()), "open clipboard");
}

// The check and the copy are one step: a main-thread write that starts while a
// job's copy runs waits for it and then comes last.
TEST(ClipboardGeneration, CheckAndCopyHoldTheLock) {
    const std::uint64_t job = take_clipboard_generation();
    Gate copy_started;
    std::atomic<bool> job_done{false}, main_saw_job_done{false};
    std::thread worker([&] {
        // Opening the gate inside the copy lets the main thread start its write only while this
        // copy runs; the 50 ms sleep gives that write time to reach the lock before the copy ends.
        const auto copied = with_clipboard_generation(job, [&] {
            copy_started.open();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            job_done = true;
            return Status{};
        });
        EXPECT_EQ(copied, true);
    });
    copy_started.wait();
    ASSERT_TRUE(with_new_clipboard_generation([&] {
        // True only if the main write waited for the job's whole copy to finish.
        main_saw_job_done = job_done.load();
        return Status{};
    }));
    worker.join();
    EXPECT_TRUE(main_saw_job_done);
    // The main write made the job's generation old, so it now skips.
    EXPECT_EQ(with_clipboard_generation(job, [] { return Status{}; }), false);
}

}  // namespace

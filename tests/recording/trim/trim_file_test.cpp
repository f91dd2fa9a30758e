/*
 * Tests the trim range check and the step that writes a trimmed recording through a temporary file
 * next to its destination. A fixture gives each test its own folder under the temp directory.
 * file_system_ops backs the TrimFileOps callbacks with std::filesystem and feeds process id 7 into
 * the temporary name. fake_trim runs copy_trim_range from a scripted reader into a fake writer
 * inside write_through_temporary, marking the temporary "partial" before the copy and "complete"
 * only after it succeeds, so the destination's contents show which file ended up there. The tests
 * check that a failure at any write or at the finalize keeps the earlier destination and leaves no
 * extra file, and that a success or a refused rename ends with one file in the folder.
 */
#include "recording/trim/trim_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "recording/trim/trim_fakes.h"

namespace {

namespace fs = std::filesystem;

fs::path as_path(const std::u16string& text) { return fs::path(text); }

// Reads in binary mode, so the byte-for-byte comparisons see no newline translation.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it closes at the end of this statement and the text is on disk
// before the next step reads or renames the file.
void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TrimFileOps file_system_ops() {
    return {
        .create_new = [](const std::u16string& path) -> Result<bool> {
            // Exclusive create: an existing file is left untouched and reported as false, and only
            // a new empty file gives true.
            if (fs::exists(as_path(path))) return false;
            put(as_path(path), "");
            return true;
        },
        .remove = [](const std::u16string& path) -> Status {
            std::error_code error;
            // Errors come back through error_code instead of exceptions, so each one turns into a
            // failed Status with the system message.
            fs::remove(as_path(path), error);
            if (error) return fail(error.message());
            return {};
        },
        .replace = [](const std::u16string& from, const std::u16string& to) -> Status {
            std::error_code error;
            // std::filesystem::rename replaces an existing regular file at the target, which is
            // how a finished temporary overwrites an earlier trim.
            fs::rename(as_path(from), as_path(to), error);
            if (error) return fail(error.message());
            return {};
        },
        .process_id = 7,
    };
}

class TrimFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so tests do not share files. It is removed
        // first to clear anything left by an earlier run.
        folder_ = fs::temp_directory_path() /
                  fmt::format("zandroval-trim-{}", testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::u16string destination() const { return (folder_ / "rec-trim.mp4").u16string(); }
    // Counts every entry in the folder. The tests expect 1, meaning only the destination is left
    // and no temporary remains.
    std::size_t file_count() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

// The copy as trim_recording makes it: the writer creates its file first, then the
// samples and the finalize go through it.
Status fake_trim(const std::u16string& destination, const TrimFileOps& ops, trim_fakes::RecordingWriter& writer,
                 std::vector<std::u16string>* written_to) {
    using trim_fakes::video;
    return write_through_temporary(destination, ops, [&](const std::u16string& temporary) -> Status {
        // Records the temporary name chosen by write_through_temporary, so the tests can check its
        // form and that it is gone afterwards.
        written_to->push_back(temporary);
        put(as_path(temporary), "partial");
        // Three samples fall inside [0, 100) and video(100) ends the copy, so the writes are
        // indices 0 to 2 and the finalize follows them.
        trim_fakes::ScriptedReader reader({video(0), video(1), video(2), video(100)});
        Status copied = copy_trim_range(reader, writer, 0, 100);
        if (copied) put(as_path(temporary), "complete");
        return copied;
    });
}

}  // namespace

TEST(TrimFile, AnEmptyRangeIsRefused) {
    // In every pair the end is at or before the start.
    for (auto [start, end] : {std::pair<std::int64_t, std::int64_t>{10, 10}, {20, 10}, {-20, 0}, {-20, -10}}) {
        Status checked = check_trim_range(start, end);
        ASSERT_FALSE(checked) << start << " " << end;
        EXPECT_EQ(checked.error().outermost(), "empty trim range");
    }
    // A negative start is accepted as long as the end lies past it.
    EXPECT_TRUE(check_trim_range(-20, 1));
    EXPECT_TRUE(check_trim_range(0, 1));
}

TEST_F(TrimFileTest, AFailureAtAnyStepDeletesTheTemporaryFileAndKeepsTheDestination) {
    // Values 0 to 2 fail one of the three writes; 3 matches no write, so only the finalize fails.
    for (std::size_t fail_at : {0u, 1u, 2u, 3u}) {  // 3: the finalize
        put(destination(), "earlier trim");
        trim_fakes::RecordingWriter writer(false);
        writer.fail_write_at = fail_at;
        writer.fail_finalize = fail_at == 3;
        std::vector<std::u16string> written_to;
        Status trimmed = fake_trim(destination(), file_system_ops(), writer, &written_to);
        ASSERT_FALSE(trimmed) << fail_at;
        ASSERT_EQ(written_to.size(), 1u);
        // Whichever step failed, the temporary has been deleted and the earlier destination still
        // holds its old bytes.
        EXPECT_FALSE(fs::exists(as_path(written_to[0]))) << fail_at;
        EXPECT_EQ(contents(as_path(destination())), "earlier trim") << fail_at;
        EXPECT_EQ(file_count(), 1u);
    }
}

TEST_F(TrimFileTest, ASuccessReplacesTheDestinationAndAFailedMoveCleansUp) {
    put(destination(), "earlier trim");
    trim_fakes::RecordingWriter writer(false);
    std::vector<std::u16string> written_to;
    ASSERT_TRUE(fake_trim(destination(), file_system_ops(), writer, &written_to));
    EXPECT_EQ(contents(as_path(destination())), "complete");
    EXPECT_EQ(file_count(), 1u);
    // Beside the destination, and still an MP4 name: the writer picks its container
    // by the extension.
    ASSERT_EQ(written_to.size(), 1u);
    // For example "rec-trim.mp4" gives a temporary starting "rec-trim.mp4.7-", where 7 is the
    // process_id from file_system_ops.
    EXPECT_TRUE(written_to[0].starts_with(destination() + u".7-")) << as_path(written_to[0]);
    EXPECT_TRUE(written_to[0].ends_with(u".partial.mp4")) << as_path(written_to[0]);

    // Saving again still replaces.
    trim_fakes::RecordingWriter again(false);
    // The destination now holds "complete", and saving over it again still leaves a single file.
    ASSERT_TRUE(fake_trim(destination(), file_system_ops(), again, &written_to));
    EXPECT_EQ(file_count(), 1u);

    TrimFileOps refusing = file_system_ops();
    // Only the rename fails here, after a complete copy.
    refusing.replace = [](const std::u16string&, const std::u16string&) -> Status { return fail("access denied"); };
    put(destination(), "earlier trim");
    trim_fakes::RecordingWriter third(false);
    Status trimmed = fake_trim(destination(), refusing, third, &written_to);
    ASSERT_FALSE(trimmed);
    // The rename error is wrapped in this context, the earlier destination is untouched, and the
    // complete temporary is deleted too.
    EXPECT_EQ(trimmed.error().outermost(), "replace trim destination");
    EXPECT_EQ(contents(as_path(destination())), "earlier trim");
    EXPECT_EQ(file_count(), 1u);
}

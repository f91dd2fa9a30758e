#include "recording/trim/trim_filter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "recording/trim/trim_fakes.h"

TEST(TrimFilter, KeepsTheWindowShiftedAndEndsAtTheFirstVideoSampleAtOrPastTheEnd) {
    using trim_fakes::audio;
    using trim_fakes::video;
    trim_fakes::ScriptedReader reader({
        video(0),                // before start: dropped
        audio(5'000'000),        // before start: dropped
        video(10'000'000, 400),  // kept at 0
        audio(10'000'000),       // kept, no duration: 100,000
        trim_fakes::other(12'000'000),
        trim_fakes::empty(StreamKind::Video),
        audio(30'000'000),                // past the end, video still to come: dropped
        video(20'000'000, std::nullopt),  // kept, no duration: 333,333
        video(30'000'000),                // the end
        audio(25'000'000),                // in the window but after the end: not written
        video(25'000'000),
    });
    trim_fakes::RecordingWriter writer(true);
    ASSERT_TRUE(copy_trim_range(reader, writer, 10'000'000, 30'000'000));
    EXPECT_EQ(writer.log, (std::vector<std::string>{"video 0 400 bytes 10000000", "audio 0 100000 bytes 10000000",
                                                    "video 10000000 333333 bytes 20000000", "finalize"}));
}

TEST(TrimFilter, EndsAtTheVideoStreamsEndOrWhenEveryStreamHasEnded) {
    using trim_fakes::audio;
    using trim_fakes::video;
    {
        // No video sample reaches the end: the video's own end finishes the copy.
        trim_fakes::ScriptedReader reader({video(0), trim_fakes::ended(StreamKind::Audio, 1), audio(1),
                                           trim_fakes::ended(StreamKind::Video, 0), video(2)});
        trim_fakes::RecordingWriter writer(false);  // no audio stream: audio is dropped
        ASSERT_TRUE(copy_trim_range(reader, writer, 0, 100));
        EXPECT_EQ(writer.log, (std::vector<std::string>{"video 0 333333 bytes 0", "finalize"}));
    }
    {
        // The video's end comes under a stream index the copy does not know as video:
        // the repeated end of every stream stops the loop instead of spinning.
        trim_fakes::ScriptedReader reader({video(0), trim_fakes::ended(StreamKind::Other, 0),
                                           trim_fakes::ended(StreamKind::Audio, 1),
                                           trim_fakes::ended(StreamKind::Other, 0)});
        trim_fakes::RecordingWriter writer(true);
        ASSERT_TRUE(copy_trim_range(reader, writer, 0, 100));
        EXPECT_EQ(writer.log.back(), "finalize");
    }
}

TEST(TrimFilter, ReadWriteAndFinalizeFailuresEndTheCopy) {
    using trim_fakes::video;
    {
        trim_fakes::ScriptedReader reader({video(0)});  // then the script runs out: a read failure
        trim_fakes::RecordingWriter writer(false);
        Status copied = copy_trim_range(reader, writer, 0, 100);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().outermost(), "script ended");
        EXPECT_EQ(writer.log, (std::vector<std::string>{"video 0 333333 bytes 0"}));  // not finalized
    }
    {
        trim_fakes::ScriptedReader reader({video(0), video(1)});
        reader.bytes_error_at = 1;
        trim_fakes::RecordingWriter writer(false);
        Status copied = copy_trim_range(reader, writer, 0, 100);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().outermost(), "short frame buffer");
        EXPECT_EQ(writer.log.size(), 1u);
    }
    {
        trim_fakes::ScriptedReader reader({video(0), video(100)});
        trim_fakes::RecordingWriter writer(false);
        writer.fail_finalize = true;
        Status copied = copy_trim_range(reader, writer, 0, 100);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().outermost(), "finalize trim");
        EXPECT_EQ(copied.error().chain.back(), "finalize failed");
    }
}

/*
 * Checks that a new RecordingState keeps its start time and begins with no error, no frames
 * written and no stop request.
 */
#include "recording/record/records.h"

#include <gtest/gtest.h>

TEST(RecordingState, StartsWithoutErrorFramesOrStop) {
    const RecordingState state(std::chrono::nanoseconds(5));
    EXPECT_EQ(state.start, std::chrono::nanoseconds(5));
    EXPECT_FALSE(state.error().has_value());
    EXPECT_EQ(state.frames_written.load(), 0u);
    EXPECT_FALSE(state.stop.load());
}

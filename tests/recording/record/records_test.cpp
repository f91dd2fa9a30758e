#include "recording/record/records.h"

#include <gtest/gtest.h>

TEST(RecordingState, StartsWithoutErrorFramesOrStop) {
    const RecordingState state(std::chrono::nanoseconds(5));
    EXPECT_EQ(state.start, std::chrono::nanoseconds(5));
    EXPECT_FALSE(state.error().has_value());
    EXPECT_EQ(state.frames_written.load(), 0u);
    EXPECT_FALSE(state.stop.load());
}

TEST(AudioSource, OnlyTheExactSettingTextsChooseASource) {
    const std::pair<std::string_view, AudioSource> cases[] = {
        {"system", AudioSource::System}, {"mic", AudioSource::Mic},  {"off", AudioSource::Off},
        {"System", AudioSource::Off},    {"", AudioSource::Off},     {"mic ", AudioSource::Off},
    };
    for (const auto& [text, source] : cases) EXPECT_EQ(audio_source_from_setting(text), source) << text;
    EXPECT_EQ(std::uint8_t(AudioSource::System), 0);  // the render data flow
    EXPECT_EQ(std::uint8_t(AudioSource::Mic), 1);     // the capture data flow
}

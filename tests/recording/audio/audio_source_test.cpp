/*
 * Checks that only the exact lower-case setting texts pick System, Mic or Off, and that any other
 * text, including a capitalised or space-padded one, gives Off. It also pins the numbers that
 * System and Mic carry.
 */
#include "recording/audio/audio_source.h"

#include <gtest/gtest.h>

#include <utility>

TEST(AudioSource, OnlyTheExactSettingTextsChooseASource) {
    const std::pair<std::string_view, AudioSource> cases[] = {
        {"system", AudioSource::System}, {"mic", AudioSource::Mic}, {"off", AudioSource::Off},
        {"System", AudioSource::Off},    {"", AudioSource::Off},    {"mic ", AudioSource::Off},
    };
    for (const auto& [text, source] : cases) EXPECT_EQ(audio_source_from_setting(text), source) << text;
    EXPECT_EQ(std::uint8_t(AudioSource::System), 0);  // the render data flow
    EXPECT_EQ(std::uint8_t(AudioSource::Mic), 1);     // the capture data flow
}

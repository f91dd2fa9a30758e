/*
 * Maps the record_audio text to a source; any unmatched text gives Off.
 */
#include "recording/audio/audio_source.h"

AudioSource audio_source_from_setting(std::string_view text) {
    if (text == "system") return AudioSource::System;
    if (text == "mic") return AudioSource::Mic;
    return AudioSource::Off;
}

#pragma once
// The recorder's entry points into Core Audio. Declared here for portable callers;
// the definitions live in core_audio_win.cpp (see core_audio_win.h for the forms
// that take the enumerator factory as a hook).
#include <memory>
#include <optional>

#include "recording/audio/audio_source.h"
#include "recording/audio/capture.h"
#include "recording/audio/channel.h"
#include "recording/audio/encode_format.h"

// The mix format of the default endpoint of the source (System: the output
// device, Mic: the capture device), console role. Nothing when any call fails,
// when the source is Off, or when the format has a rate or a channel count of 0,
// without a message; nothing either for a sample format the recording cannot
// read, with the line "audio: device format {} not supported, recording without
// sound". Needs COM on the calling thread (or the process's multithreaded
// apartment).
std::optional<DeviceMixFormat> probe_audio_device(AudioSource source);

// The body of the audio capture thread: captures the source in shared mode
// (loopback for System) and sends blocks in the encode format until the
// recording's stop flag is set, then drops the sender and returns once its
// watcher has ended. When the default device changes, or the open one is
// invalidated, it captures on from the new default; the only line it writes is
// the one for a loss that no device ends within 2 s.
void audio_capture_thread(AudioSender sender, RecordingStop recording_stop, AudioSource source, AudioFormat encode);

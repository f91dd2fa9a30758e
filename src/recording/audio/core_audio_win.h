#pragma once
// Core Audio through its COM interfaces (_win.cpp only). The enumerator is made
// through a factory hook so tests can hand in objects of their own.
#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/base/error.h"
#include "recording/audio/capture.h"
#include "recording/audio/core_audio.h"

// Makes the device enumerator; the HRESULT of the call.
using EnumeratorFactory = std::function<HRESULT(IMMDeviceEnumerator**)>;

// CoCreateInstance of CLSID_MMDeviceEnumerator, no outer object, CLSCTX_ALL.
HRESULT create_device_enumerator(IMMDeviceEnumerator** enumerator);

// Writes one diagnostic line.
using Reporter = std::function<void(std::string_view)>;

struct CoreAudioHooks {
    EnumeratorFactory create_enumerator = create_device_enumerator;
    Sleeper sleep;  // empty: the precise sleep of the platform
    Reporter report = write_stderr_line;
};

// The fields of a mix format block; the extension is read only when the tag is
// WAVE_FORMAT_EXTENSIBLE and cbSize says it is there (at least 22 bytes).
WaveFormatFields wave_format_fields(const WAVEFORMATEX& format);

// Enumerator, GetDefaultAudioEndpoint (data flow = the source's value, eConsole),
// Activate for IAudioClient, GetMixFormat; every object released and the format
// block freed before it returns (and before a refused format is reported).
std::optional<DeviceMixFormat> probe_audio_device(AudioSource source, const EnumeratorFactory& factory,
                                                  const Reporter& report);

// Steps of the capture thread's start: the multithreaded apartment (its result
// ignored), enumerator, endpoint, client, mix format (a format the recording
// cannot read, or one without rate or channels, fails here), Initialize in shared
// mode (loopback flag for System, 200 ms buffer; "audio init"), the capture
// service, Start ("audio start"). A failure releases what was obtained so far.
Result<std::unique_ptr<AudioCaptureStream>> open_capture_stream(AudioSource source, const EnumeratorFactory& factory);

void audio_capture_thread(AudioSender sender, RecordingStop recording_stop, AudioSource source, AudioFormat encode,
                          const CoreAudioHooks& hooks);

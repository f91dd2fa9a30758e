/*
 * Opens the default audio endpoint of a source's data flow through the Core Audio COM interfaces,
 * either to probe its mix format or to start a shared-mode capture. Both paths share
 * open_endpoint_client (enumerator, default endpoint, IAudioClient) and mix_format. The platform
 * block is then copied into plain fields for read_mix_format. The capture path keeps every object
 * inside a CoreAudioStream, whose apartment member is declared first so it is destroyed after the
 * COM pointers. audio_capture_thread bundles the opener, a sleeper, a reporter and the
 * default-device watch into services for run_audio_capture.
 */
#include "recording/audio/core_audio_win.h"

#include <mmreg.h>
#include <objbase.h>

#include <cstddef>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/base/winapi.h"
#include "platform/com_ptr.h"
#include "platform/precise_sleep_win.h"
#include "platform/thread_apartment_win.h"
#include "recording/audio/endpoint_notices_win.h"

namespace {

// 200 ms, in 100-nanosecond units: the shared-mode buffer the capture loop drains.
constexpr REFERENCE_TIME capture_buffer_duration = 2'000'000;

// GetMixFormat hands out COM task memory, so the block is released with CoTaskMemFree rather than
// delete.
struct FormatFree {
    void operator()(WAVEFORMATEX* format) const { CoTaskMemFree(format); }
};
using MixFormat = std::unique_ptr<WAVEFORMATEX, FormatFree>;

// Success without an object counts as a failure.
Status checked(HRESULT hr, const void* object) {
    if (FAILED(hr)) return fail(hresult_error(hr));
    // A succeeded HRESULT with a null out-pointer becomes E_POINTER, so after a passing check the
    // caller may dereference the object.
    if (object == nullptr) return fail(hresult_error(E_POINTER));
    return {};
}

// The source's numeric value is taken as the EDataFlow unchanged, so AudioSource's values have to
// match the platform's data-flow values.
EDataFlow data_flow(AudioSource source) { return EDataFlow(std::uint8_t(source)); }

// The endpoint's client, shared by the probe and the capture start.
struct EndpointClient {
    ComPtr<IMMDeviceEnumerator> enumerator;
    ComPtr<IMMDevice> device;
    ComPtr<IAudioClient> client;
};

// Each object lands in out as soon as it is obtained, so a failure part way, say at Activate,
// leaves the enumerator and device held there for out's owner to release.
Status open_endpoint_client(AudioSource source, const EnumeratorFactory& factory, EndpointClient& out) {
    HRESULT hr = factory(out.enumerator.put());
    if (Status ok = checked(hr, out.enumerator.get()); !ok) return ok;
    hr = out.enumerator->GetDefaultAudioEndpoint(data_flow(source), eConsole, out.device.put());
    if (Status ok = checked(hr, out.device.get()); !ok) return ok;
    hr = out.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, out.client.put_void());
    return checked(hr, out.client.get());
}

// These pin the layout that the reinterpret_cast in wave_format_fields reads through; 40 - 18
// gives the 22-byte extension that cbSize must cover.
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);
static_assert(offsetof(WAVEFORMATEXTENSIBLE, dwChannelMask) == 20);
static_assert(offsetof(WAVEFORMATEXTENSIBLE, SubFormat) == 24);
// The extension's bytes after the WAVEFORMATEX: valid bits, mask and sub-type.
constexpr WORD extension_size = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);

// The copy into FormatGuid lets read_mix_format compare sub-types without platform types.
FormatGuid guid_fields(const GUID& guid) {
    FormatGuid out{.data1 = guid.Data1, .data2 = guid.Data2, .data3 = guid.Data3};
    for (std::size_t i = 0; i < out.data4.size(); ++i) out.data4[i] = guid.Data4[i];
    return out;
}

Result<MixFormat> mix_format(IAudioClient* client) {
    WAVEFORMATEX* raw = nullptr;
    HRESULT hr = client->GetMixFormat(&raw);
    // The block is owned before hr is checked, so it is freed even when the call fails yet returns
    // a pointer.
    MixFormat format(raw);
    if (Status ok = checked(hr, raw); !ok) return fail(ok.error());
    return format;
}

class CoreAudioStream final : public AudioCaptureStream {
public:
    ~CoreAudioStream() override {
        // The order of release: capture client, audio client, device, enumerator;
        // the apartment is left after all of them.
        capture_.reset();
        endpoint_.client.reset();
        endpoint_.device.reset();
        endpoint_.enumerator.reset();
    }

    DeviceMixFormat format() const override { return format_; }

    Result<std::uint32_t> next_packet_size() override {
        UINT32 frames = 0;
        if (HRESULT hr = capture_->GetNextPacketSize(&frames); FAILED(hr)) return fail(hresult_error(hr));
        return frames;
    }

    // data points into the client's buffer and is valid only until release_buffer; device position
    // and timestamp are not requested.
    Result<AudioPacket> get_buffer() override {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        if (HRESULT hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr); FAILED(hr))
            return fail(hresult_error(hr));
        return AudioPacket{.data = data, .frames = frames, .flags = flags};
    }

    void release_buffer(std::uint32_t frames) override { capture_->ReleaseBuffer(frames); }

    void stop() override { endpoint_.client->Stop(); }

    std::wstring device_id() const override { return id_; }

    // Filled in by open_capture_stream, step by step.
    ThreadApartment apartment_;  // first: left last
    EndpointClient endpoint_;
    ComPtr<IAudioCaptureClient> capture_;
    DeviceMixFormat format_;
    std::wstring id_;
};

// The device's endpoint id; empty when GetId fails.
std::wstring endpoint_id(IMMDevice* device) {
    LPWSTR id = nullptr;
    const HRESULT hr = device->GetId(&id);
    // CoTaskMemFree does nothing with null, so the free below runs on every path.
    std::wstring out = SUCCEEDED(hr) && id != nullptr ? std::wstring(id) : std::wstring();
    CoTaskMemFree(id);
    return out;
}

}  // namespace

HRESULT create_device_enumerator(IMMDeviceEnumerator** enumerator) {
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                            reinterpret_cast<void**>(enumerator));
}

WaveFormatFields wave_format_fields(const WAVEFORMATEX& format) {
    WaveFormatFields fields{
        .format_tag = format.wFormatTag,
        .channels = format.nChannels,
        .samples_per_sec = format.nSamplesPerSec,
        .block_align = format.nBlockAlign,
        .bits_per_sample = format.wBitsPerSample,
        .extension = std::nullopt,
    };
    // A block tagged extensible but with cbSize below 22 gets no extension. read_mix_format then
    // takes its else branch, finds tag 0xFFFE neither PCM nor float, and refuses it as "0xfffe".
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= extension_size) {
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        fields.extension = WaveFormatFields::Extension{
            .valid_bits_per_sample = extensible.Samples.wValidBitsPerSample,
            .channel_mask = extensible.dwChannelMask,
            .sub_format = guid_fields(extensible.SubFormat),
        };
    }
    return fields;
}

std::optional<DeviceMixFormat> probe_audio_device(AudioSource source, const EnumeratorFactory& factory,
                                                  const Reporter& report) {
    // Other sources are answered without any COM call.
    if (source != AudioSource::System && source != AudioSource::Mic) return std::nullopt;
    EndpointClient endpoint;
    if (!open_endpoint_client(source, factory, endpoint)) return std::nullopt;
    Result<MixFormat> format = mix_format(endpoint.client.get());
    if (!format) return std::nullopt;
    // The fields are copied first so the block and all three objects can be released before
    // read_mix_format runs and anything is reported.
    const WaveFormatFields fields = wave_format_fields(**format);
    format->reset();
    endpoint.client.reset();
    endpoint.device.reset();
    endpoint.enumerator.reset();
    auto mix = read_mix_format(fields);
    if (!mix) {
        // An empty refusal means a rate or channel count of 0; nothing is reported then.
        if (!mix.error().unsupported.empty()) report(unsupported_format_line(mix.error().unsupported));
        return std::nullopt;
    }
    return *mix;
}

Result<std::unique_ptr<AudioCaptureStream>> open_capture_stream(AudioSource source, const EnumeratorFactory& factory) {
    // The stream exists before the first call so every object lands in it; any early return
    // destroys it and releases what was obtained.
    auto stream = std::make_unique<CoreAudioStream>();
    if (Status ok = open_endpoint_client(source, factory, stream->endpoint_); !ok) return fail(ok.error());
    IAudioClient* client = stream->endpoint_.client.get();

    Result<MixFormat> format = mix_format(client);
    if (!format) return fail(format.error());
    auto mix = read_mix_format(wave_format_fields(**format));
    if (!mix) {
        if (mix.error().unsupported.empty()) return fail("device format has no rate or no channels");
        return fail(fmt::format("device format {} not supported", mix.error().unsupported));
    }
    stream->format_ = *mix;
    // The loopback flag makes the client capture what the endpoint plays.
    const DWORD flags = source == AudioSource::System ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0;
    // Shared mode with the engine's own mix format, so the format read above is the one delivered;
    // periodicity 0 as shared mode requires.
    HRESULT hr =
        client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, capture_buffer_duration, 0, format->get(), nullptr);
    // Freed whether or not the client took it.
    format->reset();
    if (FAILED(hr)) return fail(hresult_error(hr).context("audio init"));

    // GetService succeeds only on an initialized client, so this must follow Initialize.
    hr = client->GetService(__uuidof(IAudioCaptureClient), stream->capture_.put_void());
    if (Status ok = checked(hr, stream->capture_.get()); !ok) return fail(ok.error());

    if (hr = client->Start(); FAILED(hr)) return fail(hresult_error(hr).context("audio start"));
    // The id lets the notices tell this device from a new default.
    stream->id_ = endpoint_id(stream->endpoint_.device.get());
    return std::unique_ptr<AudioCaptureStream>(std::move(stream));
}

void audio_capture_thread(AudioSender sender, RecordingStop recording_stop, AudioSource source, AudioFormat encode,
                          const CoreAudioHooks& hooks) {
    Sleeper sleep = hooks.sleep ? hooks.sleep : Sleeper([](std::chrono::milliseconds d) { precise_sleep(d); });
    // The open and watch lambdas hold hooks by reference, so services is valid only while this
    // call runs.
    AudioCaptureServices services{
        .open = [&](AudioSource s) { return open_capture_stream(s, hooks.create_enumerator); },
        .sleep = sleep,
        .report = hooks.report,
        .watch_default = [&](AudioSource s) { return watch_default_device(s, hooks.create_enumerator); },
    };
    run_audio_capture(std::move(sender), std::move(recording_stop), source, encode, services);
}

std::optional<DeviceMixFormat> probe_audio_device(AudioSource source) {
    return probe_audio_device(source, create_device_enumerator, write_stderr_line);
}

void audio_capture_thread(AudioSender sender, RecordingStop recording_stop, AudioSource source, AudioFormat encode) {
    audio_capture_thread(std::move(sender), std::move(recording_stop), source, encode, CoreAudioHooks{});
}

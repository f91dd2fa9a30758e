// The Core Audio adapter over fake enumerator, device, client and capture client
// objects: the calls it makes and their arguments, every failure of the start-up,
// and that it gives back every reference it took. The real enumerator answers
// under Wine too, but without a sound server it has no default endpoint.
#include "recording/audio/core_audio_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/com_ptr.h"

namespace {

using Log = std::vector<std::string>;

class CallLog {
public:
    void add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    Log calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    Log calls_;
};

// Reference counting without deletion: the objects live in the test, which holds
// the first reference.
template <class Interface>
class Fake : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    std::atomic<ULONG> refs{1};
};

// Which call fails, and how: an HRESULT, or success without an object.
struct Failures {
    HRESULT factory = S_OK;
    HRESULT endpoint = S_OK;
    bool endpoint_without_device = false;
    HRESULT activate = S_OK;
    HRESULT mix_format = S_OK;
    HRESULT initialize = S_OK;
    HRESULT service = S_OK;
    HRESULT start = S_OK;
};

constexpr HRESULT not_found = HRESULT(0x80070490);

class FakeCaptureClient : public Fake<IAudioCaptureClient> {
public:
    FakeCaptureClient(CallLog& log) : log_(log) {}

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* device_position,
                                        UINT64* counter_position) override {
        log_.add(fmt::format("GetBuffer positions {}", device_position == nullptr && counter_position == nullptr
                                                           ? "none"
                                                           : "asked"));
        std::lock_guard lock(mutex_);
        *data = packets_.front().data();
        *frames = UINT32(packets_.front().size() / 4);
        *flags = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override {
        log_.add(fmt::format("ReleaseBuffer {}", frames));
        std::lock_guard lock(mutex_);
        packets_.pop_front();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        std::lock_guard lock(mutex_);
        // Not logged: the loop polls it every 10 ms while nothing comes.
        *frames = packets_.empty() ? 0 : UINT32(packets_.front().size() / 4);
        return S_OK;
    }

    // Stereo 16-bit frames, 4 bytes each.
    void queue(std::vector<BYTE> packet) {
        std::lock_guard lock(mutex_);
        packets_.push_back(std::move(packet));
    }

private:
    CallLog& log_;
    std::mutex mutex_;
    std::deque<std::vector<BYTE>> packets_;
};

class FakeClient : public Fake<IAudioClient> {
public:
    FakeClient(CallLog& log, const Failures& failures, FakeCaptureClient& capture)
        : log_(log), failures_(failures), capture_(capture) {}

    WAVEFORMATEX mix{.wFormatTag = WAVE_FORMAT_PCM,
                     .nChannels = 2,
                     .nSamplesPerSec = 44'100,
                     .nAvgBytesPerSec = 44'100 * 4,
                     .nBlockAlign = 4,
                     .wBitsPerSample = 16,
                     .cbSize = 0};

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format,
                                         LPCGUID session) override {
        log_.add(fmt::format("Initialize mode {} flags {:#x} duration {} periodicity {} rate {} session {}",
                             int(mode), flags, duration, periodicity, format->nSamplesPerSec,
                             session == nullptr ? "none" : "given"));
        return failures_.initialize;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32*) override { return unexpected("GetBufferSize"); }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return unexpected("GetStreamLatency"); }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32*) override { return unexpected("GetCurrentPadding"); }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override {
        return unexpected("IsFormatSupported");
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override {
        log_.add("GetMixFormat");
        if (FAILED(failures_.mix_format)) return failures_.mix_format;
        // A block of the task allocator, as the system hands out: the caller frees it.
        auto* block = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        *block = mix;
        *format = block;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override {
        return unexpected("GetDevicePeriod");
    }
    HRESULT STDMETHODCALLTYPE Start() override {
        log_.add("Start");
        return failures_.start;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        log_.add("Stop");
        return E_FAIL;  // ignored
    }
    HRESULT STDMETHODCALLTYPE Reset() override { return unexpected("Reset"); }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return unexpected("SetEventHandle"); }
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** out) override {
        log_.add(fmt::format("GetService {}", iid == __uuidof(IAudioCaptureClient) ? "capture" : "other"));
        if (FAILED(failures_.service)) return failures_.service;
        return capture_.QueryInterface(iid, out);
    }

private:
    HRESULT unexpected(const char* name) {
        log_.add(name);
        return E_NOTIMPL;
    }
    CallLog& log_;
    const Failures& failures_;
    FakeCaptureClient& capture_;
};

class FakeDevice : public Fake<IMMDevice> {
public:
    FakeDevice(CallLog& log, const Failures& failures, FakeClient& client)
        : log_(log), failures_(failures), client_(client) {}

    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD context, PROPVARIANT* params, void** out) override {
        log_.add(fmt::format("Activate {} context {:#x} params {}",
                             iid == __uuidof(IAudioClient) ? "client" : "other", context,
                             params == nullptr ? "none" : "given"));
        if (FAILED(failures_.activate)) return failures_.activate;
        return client_.QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return E_NOTIMPL; }

private:
    CallLog& log_;
    const Failures& failures_;
    FakeClient& client_;
};

class FakeEnumerator : public Fake<IMMDeviceEnumerator> {
public:
    FakeEnumerator(CallLog& log, const Failures& failures, FakeDevice& device)
        : log_(log), failures_(failures), device_(device) {}

    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** out) override {
        log_.add(fmt::format("GetDefaultAudioEndpoint flow {} role {}", int(flow), int(role)));
        *out = nullptr;
        if (FAILED(failures_.endpoint)) return failures_.endpoint;
        if (failures_.endpoint_without_device) return S_OK;
        device_.AddRef();
        *out = &device_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
        return E_NOTIMPL;
    }

private:
    CallLog& log_;
    const Failures& failures_;
    FakeDevice& device_;
};

// The four objects and the factory that hands out the enumerator.
struct FakeAudio {
    CallLog log;
    Failures failures;
    FakeCaptureClient capture{log};
    FakeClient client{log, failures, capture};
    FakeDevice device{log, failures, client};
    FakeEnumerator enumerator{log, failures, device};

    EnumeratorFactory factory() {
        return [this](IMMDeviceEnumerator** out) {
            log.add("factory");
            if (FAILED(failures.factory)) return failures.factory;
            enumerator.AddRef();
            *out = &enumerator;
            return S_OK;
        };
    }
    void expect_references_returned(const std::string& name) const {
        EXPECT_EQ(enumerator.refs.load(), 1u) << name;
        EXPECT_EQ(device.refs.load(), 1u) << name;
        EXPECT_EQ(client.refs.load(), 1u) << name;
        EXPECT_EQ(capture.refs.load(), 1u) << name;
    }
};

const Log probe_calls(int flow) {
    return {"factory", fmt::format("GetDefaultAudioEndpoint flow {} role 0", flow),
            "Activate client context 0x17 params none", "GetMixFormat"};
}

template <class Predicate>
bool eventually(Predicate&& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<BYTE> stereo16(std::initializer_list<std::int16_t> values) {
    std::vector<BYTE> bytes;
    for (std::int16_t v : values) {
        bytes.push_back(BYTE(std::uint16_t(v) & 0xFF));
        bytes.push_back(BYTE(std::uint16_t(v) >> 8));
    }
    return bytes;
}

// Runs the capture thread over the fakes until the test sets stop.
class CaptureRun {
public:
    CaptureRun(FakeAudio& audio, AudioSource source) {
        auto [sender, receiver] = make_audio_channel();
        receiver_ = std::move(receiver);
        CoreAudioHooks hooks{.create_enumerator = audio.factory(),
                             .sleep = [watches = watches_](std::chrono::milliseconds d) {
                                 if (d == stop_watch_interval) ++*watches;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }};
        thread_ = std::thread([this, hooks, source, tx = std::move(sender)]() mutable {
            audio_capture_thread(std::move(tx), state_, source, hooks);
            done_ = true;
        });
    }
    ~CaptureRun() {
        if (thread_.joinable()) stop();
    }
    void stop() {
        state_->stop = true;
        thread_.join();
    }

    AudioReceiver& receiver() { return receiver_; }
    bool done() const { return done_.load(); }
    // The watcher's sleeps so far.
    int watches() const { return watches_->load(); }
    const std::shared_ptr<RecordingState>& state() const { return state_; }

private:
    std::shared_ptr<RecordingState> state_ = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    std::shared_ptr<std::atomic<int>> watches_ = std::make_shared<std::atomic<int>>(0);
    AudioReceiver receiver_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

TEST(CoreAudioProbe, ReadsTheMixFormatOfTheSourcesDefaultConsoleEndpoint) {
    for (AudioSource source : {AudioSource::System, AudioSource::Mic}) {
        FakeAudio audio;
        audio.client.mix.nSamplesPerSec = 96'000;
        audio.client.mix.nChannels = 6;
        EXPECT_EQ(probe_audio_device(source, audio.factory()), (DeviceMixFormat{96'000, 6}));
        EXPECT_EQ(audio.log.calls(), probe_calls(int(source)));
        audio.expect_references_returned("probe");
    }
}

TEST(CoreAudioProbe, EveryFailureGivesNoFormatAndReturnsEveryReference) {
    struct Case {
        const char* name;
        void (*set)(FakeAudio&);
        std::size_t calls;
    };
    const Case cases[] = {
        {"factory", [](FakeAudio& a) { a.failures.factory = REGDB_E_CLASSNOTREG; }, 1},
        {"no endpoint", [](FakeAudio& a) { a.failures.endpoint = not_found; }, 2},
        {"endpoint without device", [](FakeAudio& a) { a.failures.endpoint_without_device = true; }, 2},
        {"activate", [](FakeAudio& a) { a.failures.activate = E_ACCESSDENIED; }, 3},
        {"mix format", [](FakeAudio& a) { a.failures.mix_format = E_OUTOFMEMORY; }, 4},
        {"rate 0", [](FakeAudio& a) { a.client.mix.nSamplesPerSec = 0; }, 4},
        {"no channels", [](FakeAudio& a) { a.client.mix.nChannels = 0; }, 4},
    };
    for (const Case& c : cases) {
        FakeAudio audio;
        c.set(audio);
        EXPECT_EQ(probe_audio_device(AudioSource::System, audio.factory()), std::nullopt) << c.name;
        const Log expected = probe_calls(0);
        EXPECT_EQ(audio.log.calls(), Log(expected.begin(), expected.begin() + c.calls)) << c.name;
        audio.expect_references_returned(c.name);
    }
    FakeAudio audio;
    EXPECT_EQ(probe_audio_device(AudioSource::Off, audio.factory()), std::nullopt);
    EXPECT_TRUE(audio.log.calls().empty());
}

TEST(CoreAudioProbe, TheSystemEnumeratorHereHasNoEndpoint) {
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ComPtr<IMMDeviceEnumerator> enumerator;
    ASSERT_HRESULT_SUCCEEDED(create_device_enumerator(enumerator.put()));
    ComPtr<IMMDevice> device;
    EXPECT_HRESULT_FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put()));
    enumerator.reset();
    EXPECT_EQ(probe_audio_device(AudioSource::System), std::nullopt);
    EXPECT_EQ(probe_audio_device(AudioSource::Mic), std::nullopt);
    if (SUCCEEDED(entered)) CoUninitialize();
}

TEST(CoreAudioCapture, StartsInSharedModeSendsPacketsAndStopsAndReleasesAtTheEnd) {
    struct Case {
        AudioSource source;
        const char* flags;
    };
    for (const Case& c : {Case{AudioSource::System, "0x20000"}, Case{AudioSource::Mic, "0x0"}}) {
        FakeAudio audio;
        audio.capture.queue(stereo16({16384, -16384, 0, 32767}));
        audio.capture.queue(stereo16({-32768, 8192}));
        Log expected = probe_calls(int(c.source));
        expected.insert(expected.end(),
                        {fmt::format("Initialize mode 0 flags {} duration 2000000 periodicity 0 rate 44100 "
                                     "session none",
                                     c.flags),
                         "GetService capture", "Start", "GetBuffer positions none", "ReleaseBuffer 2",
                         "GetBuffer positions none", "ReleaseBuffer 1", "Stop"});
        {
            CaptureRun run(audio, c.source);
            std::vector<AudioBlock> blocks;
            AudioBlock block;
            ASSERT_TRUE(eventually([&] {
                while (run.receiver().try_receive(block) == ReceiveStatus::Received) blocks.push_back(block);
                return blocks.size() == 2;
            }));
            EXPECT_EQ(blocks[0], (AudioBlock{0.5f, -0.5f, 0.0f, 32767.0f / 32768.0f}));
            EXPECT_EQ(blocks[1], (AudioBlock{-1.0f, 0.25f}));
            EXPECT_FALSE(run.done());
            run.stop();
            EXPECT_EQ(run.receiver().try_receive(block), ReceiveStatus::Closed);
            EXPECT_EQ(run.state().use_count(), 1);
        }
        EXPECT_EQ(audio.log.calls(), expected);
        audio.expect_references_returned("capture");
    }
}

TEST(CoreAudioCapture, EveryStartFailureSendsNothingAndTheThreadStillWaitsForStop) {
    struct Case {
        const char* name;
        void (*set)(FakeAudio&);
        std::size_t calls;
    };
    const Case cases[] = {
        {"factory", [](FakeAudio& a) { a.failures.factory = REGDB_E_CLASSNOTREG; }, 1},
        {"no endpoint", [](FakeAudio& a) { a.failures.endpoint = not_found; }, 2},
        {"endpoint without device", [](FakeAudio& a) { a.failures.endpoint_without_device = true; }, 2},
        {"activate", [](FakeAudio& a) { a.failures.activate = E_ACCESSDENIED; }, 3},
        {"mix format", [](FakeAudio& a) { a.failures.mix_format = E_OUTOFMEMORY; }, 4},
        {"initialize", [](FakeAudio& a) { a.failures.initialize = AUDCLNT_E_UNSUPPORTED_FORMAT; }, 5},
        {"service", [](FakeAudio& a) { a.failures.service = AUDCLNT_E_WRONG_ENDPOINT_TYPE; }, 6},
        {"start", [](FakeAudio& a) { a.failures.start = AUDCLNT_E_NOT_INITIALIZED; }, 7},
    };
    for (const Case& c : cases) {
        FakeAudio audio;
        c.set(audio);
        audio.capture.queue(stereo16({1, 2}));
        {
            CaptureRun run(audio, AudioSource::System);
            AudioBlock block;
            ASSERT_TRUE(eventually([&] { return run.receiver().try_receive(block) == ReceiveStatus::Closed; }))
                << c.name;
            // The watcher goes on looking for stop, and the thread waits for it.
            const int seen = run.watches();
            ASSERT_TRUE(eventually([&] { return run.watches() >= seen + 3; })) << c.name;
            EXPECT_FALSE(run.done()) << c.name;
            run.stop();
            EXPECT_TRUE(run.done()) << c.name;
            EXPECT_FALSE(run.state()->error().has_value()) << c.name;
        }
        Log expected = probe_calls(0);
        expected.insert(expected.end(), {"Initialize mode 0 flags 0x20000 duration 2000000 periodicity 0 rate 44100 "
                                         "session none",
                                         "GetService capture", "Start"});
        EXPECT_EQ(audio.log.calls(), Log(expected.begin(), expected.begin() + c.calls)) << c.name;
        audio.expect_references_returned(c.name);
    }
}

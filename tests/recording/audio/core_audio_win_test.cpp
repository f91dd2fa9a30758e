// The Core Audio adapter over fake enumerator, device, client and capture client
// objects: the calls it makes and their arguments, every failure of the start-up,
// and that it gives back every reference it took. The real enumerator answers
// under Wine too, but without a sound server it has no default endpoint.
#include "recording/audio/core_audio_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/com_ptr.h"
#include "recording/record/records.h"
#include "support/fake_com_win.h"

namespace {

using Log = std::vector<std::string>;

// Records the fakes' calls in the order they happen. The capture thread adds entries while the
// test thread reads them, so both methods lock. calls() returns a copy, which a test can compare
// while the capture thread keeps logging.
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

// Which call fails, and how: an HRESULT, or success without an object.
struct Failures {
    // Each HRESULT field is what the fake method of that name returns. S_OK lets the call go on to
    // hand out its object, and a failing value stops it before any reference is taken.
    HRESULT factory = S_OK;
    HRESULT endpoint = S_OK;
    // When true, GetDefaultAudioEndpoint answers S_OK but leaves its out pointer null. The adapter
    // has to treat that as having no device.
    bool endpoint_without_device = false;
    HRESULT activate = S_OK;
    HRESULT mix_format = S_OK;
    HRESULT initialize = S_OK;
    HRESULT service = S_OK;
    HRESULT start = S_OK;
};

// The enumerator returns this when the default list holds null for the current ask. It also
// returns it when a client is unregistered that was never registered.
constexpr HRESULT not_found = HRESULT(0x80070490);

// Hands out queued packets the way a capture client does. GetNextPacketSize reports the front
// packet's frames, or 0 when nothing is queued. GetBuffer lends that packet's bytes, and
// ReleaseBuffer drops it. The mutex is needed because the test thread queues packets and
// invalidates the device while the capture thread reads.
class FakeCaptureClient : public TestOwnedFake<IAudioCaptureClient> {
public:
    FakeCaptureClient(CallLog& log) : log_(log) {}

    // GetBuffer reads packets_.front() unchecked. It must be called only after GetNextPacketSize
    // has reported a nonzero frame count. The log records whether position outputs were requested,
    // so the expected lines pin down that the adapter passes null for both.
    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* device_position,
                                        UINT64* counter_position) override {
        log_.add(fmt::format("GetBuffer positions {}",
                             device_position == nullptr && counter_position == nullptr ? "none" : "asked"));
        std::lock_guard lock(mutex_);
        *data = packets_.front().bytes.data();
        *frames = packets_.front().frames;
        *flags = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override {
        // The front packet is popped whatever count is passed. The count is only logged, so the
        // expected "ReleaseBuffer 2" lines are what check that the adapter releases the count it
        // was given.
        log_.add(fmt::format("ReleaseBuffer {}", frames));
        std::lock_guard lock(mutex_);
        packets_.pop_front();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        std::lock_guard lock(mutex_);
        // Once its packets are taken, an unplugged device answers every call so.
        if (invalidated_ || (packets_.empty() && invalidated_when_drained_)) {
            log_.add("GetNextPacketSize invalidated");
            return AUDCLNT_E_DEVICE_INVALIDATED;
        }
        // Not logged otherwise: the loop polls it every 10 ms while nothing comes.
        *frames = packets_.empty() ? 0 : packets_.front().frames;
        return S_OK;
    }

    // Takes an explicit frame count for formats whose frame is not 4 bytes. For example,
    // surround_float(3) holds 3 frames of 6 floats, which is 72 bytes.
    void queue(std::vector<BYTE> bytes, UINT32 frames) {
        std::lock_guard lock(mutex_);
        packets_.push_back({std::move(bytes), frames});
    }
    // Stereo 16-bit frames, 4 bytes each.
    void queue(std::vector<BYTE> stereo16) {
        // For example, stereo16({16384, -16384, 0, 32767}) makes 8 bytes, which is 2 frames. That
        // is why the logs expect "ReleaseBuffer 2" for it.
        const auto frames = UINT32(stereo16.size() / 4);
        queue(std::move(stereo16), frames);
    }
    // The device keeps serving what is already queued and turns invalid only once the queue is
    // empty. This models an unplug that happens right after the last packet.
    void invalidate_when_drained() {
        std::lock_guard lock(mutex_);
        invalidated_when_drained_ = true;
    }
    // Unplugged now, whatever is still waiting.
    void invalidate() {
        std::lock_guard lock(mutex_);
        invalidated_ = true;
    }

private:
    struct Packet {
        std::vector<BYTE> bytes;
        UINT32 frames;
    };
    CallLog& log_;
    std::mutex mutex_;
    std::deque<Packet> packets_;
    // invalidated_when_drained_ fails GetNextPacketSize only once the queue is empty. invalidated_
    // fails it at once, even with packets still waiting.
    bool invalidated_when_drained_ = false;
    bool invalidated_ = false;
};

// The sub-types of the wave format family: {tag-0000-0010-8000-00aa00389b71}.
constexpr GUID wave_sub_type_guid(unsigned long tag) {
    return GUID{tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr GUID sub_type_pcm = wave_sub_type_guid(WAVE_FORMAT_PCM);
constexpr GUID sub_type_float = wave_sub_type_guid(WAVE_FORMAT_IEEE_FLOAT);
constexpr GUID sub_type_ac3 = wave_sub_type_guid(0x0092);  // digital pass-through to a receiver

// The audio engine's mix format: a WAVEFORMATEXTENSIBLE (cbSize 22, speaker mask,
// sub-type), as shared-mode endpoints report it; tests change its fields.
WAVEFORMATEXTENSIBLE extensible_mix(const GUID& sub_type, WORD bits, WORD channels, DWORD rate, DWORD mask) {
    WAVEFORMATEXTENSIBLE mix{};
    // The derived fields follow from bits and channels. Stereo 16-bit at 44'100 gives nBlockAlign
    // 4 and nAvgBytesPerSec 176'400. Six channels of 32 bits give nBlockAlign 24, the block_align
    // the probe test expects.
    mix.Format = WAVEFORMATEX{.wFormatTag = WAVE_FORMAT_EXTENSIBLE,
                              .nChannels = channels,
                              .nSamplesPerSec = rate,
                              .nAvgBytesPerSec = rate * channels * bits / 8,
                              .nBlockAlign = WORD(channels * bits / 8),
                              .wBitsPerSample = bits,
                              .cbSize = 22};
    mix.Samples.wValidBitsPerSample = bits;
    mix.dwChannelMask = mask;
    mix.SubFormat = sub_type;
    return mix;
}

// A plain WAVEFORMATEX, without extension.
WAVEFORMATEXTENSIBLE plain_mix(WORD tag, WORD bits, WORD channels, DWORD rate) {
    // The mask and zero GUID that extensible_mix wrote stay in the struct. cbSize 0 means
    // GetMixFormat copies only the WAVEFORMATEX part, so the adapter can read nothing past it.
    WAVEFORMATEXTENSIBLE mix = extensible_mix(GUID{}, bits, channels, rate, 0);
    mix.Format.wFormatTag = tag;
    mix.Format.cbSize = 0;
    return mix;
}

// Logs Initialize, GetMixFormat, Start, Stop and GetService with their arguments. Every other
// method logs its own name and returns E_NOTIMPL, so any unexpected call shows up as an extra
// entry when the whole log is compared.
class FakeClient : public TestOwnedFake<IAudioClient> {
public:
    FakeClient(CallLog& log, const Failures& failures, FakeCaptureClient& capture)
        : log_(log), failures_(failures), capture_(capture) {}

    // By default the endpoint is 44.1 kHz stereo 16-bit PCM. Tests overwrite mix before the probe
    // or capture reads it.
    WAVEFORMATEXTENSIBLE mix = extensible_mix(sub_type_pcm, 16, 2, 44'100, 0x3);

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format,
                                         LPCGUID session) override {
        // Of the format, only the rate is logged. This is how expected lines such as
        // initialize_call(48'000) prove the adapter passed the endpoint's own mix format.
        log_.add(fmt::format("Initialize mode {} flags {:#x} duration {} periodicity {} rate {} session {}", int(mode),
                             flags, duration, periodicity, format->nSamplesPerSec,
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
        // A block of the task allocator, as the system hands out, as long as cbSize
        // says: the caller frees it.
        const std::size_t size = sizeof(WAVEFORMATEX) + mix.Format.cbSize;
        // With cbSize 22, size is 18 + 22 = 40 bytes, the whole WAVEFORMATEXTENSIBLE. With cbSize
        // 0 it is just the WAVEFORMATEX, and with cbSize 6 it is a partial extension. The min
        // keeps the copy inside mix if cbSize claims more than the struct holds.
        auto* block = static_cast<BYTE*>(CoTaskMemAlloc(size));
        std::memcpy(block, &mix, std::min(size, sizeof mix));
        *format = reinterpret_cast<WAVEFORMATEX*>(block);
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
        // A successful call returns the capture fake through QueryInterface, which adds a
        // reference. The adapter has to release it, and expect_references_returned checks that it
        // did.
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

class FakeDevice : public TestOwnedFake<IMMDevice> {
public:
    FakeDevice(CallLog& log, const Failures& failures, FakeClient& client, std::wstring endpoint_id)
        : id(std::move(endpoint_id)), log_(log), failures_(failures), client_(client) {}

    // The endpoint id, opaque to its users, as the system's are.
    const std::wstring id;

    // The expected context is 0x17 with no activation parameters. The client handed out through
    // QueryInterface carries a reference the adapter owns.
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD context, PROPVARIANT* params, void** out) override {
        log_.add(fmt::format("Activate {} context {:#x} params {}", iid == __uuidof(IAudioClient) ? "client" : "other",
                             context, params == nullptr ? "none" : "given"));
        if (FAILED(failures_.activate)) return failures_.activate;
        return client_.QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
    // A 30-character id, for example, copies (30 + 1) * sizeof(wchar_t) bytes, terminator
    // included. The adapter owns the copy.
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* out) override {
        log_.add("GetId");
        // A string of the task allocator, as the system hands out: the caller frees it.
        const std::size_t bytes = (id.size() + 1) * sizeof(wchar_t);
        *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        std::memcpy(*out, id.c_str(), bytes);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return E_NOTIMPL; }

private:
    CallLog& log_;
    const Failures& failures_;
    FakeClient& client_;
};

// Answers default-endpoint asks from the defaults list, one entry per ask. It keeps registered
// notification clients without adding references. notify_default and change_default call those
// clients' OnDefaultDeviceChanged from the test thread while the capture thread runs.
class FakeEnumerator : public TestOwnedFake<IMMDeviceEnumerator> {
public:
    FakeEnumerator(CallLog& log, const Failures& failures, FakeDevice& device)
        : defaults{&device}, log_(log), failures_(failures) {}

    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** out) override {
        log_.add(fmt::format("GetDefaultAudioEndpoint flow {} role {}", int(flow), int(role)));
        *out = nullptr;
        if (FAILED(failures_.endpoint)) return failures_.endpoint;
        if (failures_.endpoint_without_device) return S_OK;
        std::lock_guard lock(mutex_);
        // asked_ counts asks and is clamped to the last index. With {speakers, null, null,
        // headphones}, asks 1 to 4 give speakers, none, none and headphones, and every later ask
        // gives headphones. The defaults list must not be empty.
        FakeDevice* device = defaults[std::min(asked_++, defaults.size() - 1)];
        if (device == nullptr) return not_found;
        // The added reference belongs to the caller. refs() returning to 1 afterwards proves the
        // adapter released it.
        device->AddRef();
        *out = device;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
    // As the system's: the client's count is left to the client.
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient* client) override {
        log_.add("RegisterEndpointNotificationCallback");
        if (client == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        clients_.push_back(client);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient* client) override {
        log_.add("UnregisterEndpointNotificationCallback");
        std::lock_guard lock(mutex_);
        const auto found = std::find(clients_.begin(), clients_.end(), client);
        // Unregistering the same client twice, or one never registered, fails here. The later
        // registrations() == 0 check depends on each registration being removed exactly once.
        if (found == clients_.end()) return not_found;
        clients_.erase(found);
        // The test's own check, which the system does not make: a client the
        // caller already let go of answers a first reference here.
        if (client->AddRef() < 2) released_before_unregistered_ = true;
        // This Release only undoes the AddRef the check above took, leaving the client's count as
        // it was.
        client->Release();
        return S_OK;
    }

    // The default endpoint at each ask, the last one for every later ask; null:
    // no endpoint (the user unplugged the only one). Set before the capture starts,
    // or through change_default.
    std::vector<FakeDevice*> defaults;

    // One notification to every registered client, from the caller's thread, as
    // the system's notification thread makes it.
    void notify_default(EDataFlow flow, ERole role, const FakeDevice* device) {
        // Callbacks run on a copy of clients_, so mutex_ is not held while they do. If a client
        // called back into the enumerator, the non-recursive lock in GetDefaultAudioEndpoint would
        // otherwise block.
        for (IMMNotificationClient* client : registered())
            EXPECT_EQ(client->OnDefaultDeviceChanged(flow, role, device ? device->id.c_str() : nullptr), S_OK);
    }
    // The system's default for the flow becomes device (null: none is left) and it
    // tells every client, once per role.
    void change_default(EDataFlow flow, FakeDevice* device) {
        {
            std::lock_guard lock(mutex_);
            // Resetting asked_ makes the very next ask answer the new device rather than an index
            // reached earlier.
            defaults = {device};
            asked_ = 0;
        }
        // The notice goes out for each of the three roles, so the adapter has to pick out the one
        // it acts on and ignore the other two.
        for (ERole role : {eConsole, eMultimedia, eCommunications}) notify_default(flow, role, device);
    }
    std::size_t registrations() const {
        std::lock_guard lock(mutex_);
        return clients_.size();
    }
    // The flag is atomic because Unregister may run on the capture thread while the test thread
    // reads the flag.
    bool released_before_unregistered() const { return released_before_unregistered_.load(); }

private:
    std::vector<IMMNotificationClient*> registered() const {
        std::lock_guard lock(mutex_);
        return clients_;
    }
    CallLog& log_;
    const Failures& failures_;
    mutable std::mutex mutex_;
    // Assigning defaults directly does not reset asked_. This is why direct assignment has to
    // happen before the capture asks for the first time.
    std::size_t asked_ = 0;
    std::vector<IMMNotificationClient*> clients_;
    std::atomic<bool> released_before_unregistered_{false};
};

// One endpoint's device, client and capture client.
struct FakeEndpoint {
    // The members are built in declaration order, and each takes a reference to the one before it.
    // Reordering capture, client and device would hand an unbuilt object to the next constructor.
    FakeEndpoint(CallLog& log, const Failures& failures, std::wstring id = L"{0.0.0.00000000}.{speakers}")
        : capture(log), client(log, failures, capture), device(log, failures, client, std::move(id)) {}
    FakeCaptureClient capture;
    FakeClient client;
    FakeDevice device;

    void expect_references_returned(const std::string& name) const {
        // A count of 1 is the test's own reference. It means every reference the adapter was
        // handed for this endpoint was also released.
        EXPECT_EQ(device.refs(), 1u) << name;
        EXPECT_EQ(client.refs(), 1u) << name;
        EXPECT_EQ(capture.refs(), 1u) << name;
    }
};

// The objects of one endpoint, the enumerator and the factory that hands it out.
struct FakeAudio {
    // Declaration order matters here too. log and failures must exist before the endpoint that
    // keeps references to them, and the enumerator is built last around device. capture, client
    // and device are aliases into endpoint.
    CallLog log;
    Failures failures;
    FakeEndpoint endpoint{log, failures};
    FakeCaptureClient& capture = endpoint.capture;
    FakeClient& client = endpoint.client;
    FakeDevice& device = endpoint.device;
    FakeEnumerator enumerator{log, failures, device};

    EnumeratorFactory factory() {
        // The lambda captures this, so the FakeAudio must outlive every call to it. Each call
        // makes a fresh enumerator hand-out with one added reference. A failure returns before
        // *out is touched.
        return [this](IMMDeviceEnumerator** out) {
            log.add("factory");
            if (FAILED(failures.factory)) return failures.factory;
            enumerator.AddRef();
            *out = &enumerator;
            return S_OK;
        };
    }
    void expect_references_returned(const std::string& name) const {
        EXPECT_EQ(enumerator.refs(), 1u) << name;
        endpoint.expect_references_returned(name);
        // Together these two checks prove that the notification client was unregistered, and that
        // this happened before the adapter let go of it.
        EXPECT_EQ(enumerator.registrations(), 0u) << name;
        EXPECT_FALSE(enumerator.released_before_unregistered()) << name;
    }
};

// A capture begins with these two calls: the enumerator is made, then the notification client is
// registered, before any endpoint is opened.
const Log watch_calls{"factory", "RegisterEndpointNotificationCallback"};
const std::string unwatch_call = "UnregisterEndpointNotificationCallback";

// Tests pass int(source) as flow. The expected lines therefore require System to equal eRender's
// value 0 and Mic to equal eCapture's value 1. Role 0 is eConsole.
const Log probe_calls(int flow) {
    return {"factory", fmt::format("GetDefaultAudioEndpoint flow {} role 0", flow),
            "Activate client context 0x17 params none", "GetMixFormat"};
}

template <class Predicate>
bool eventually(Predicate&& done) {
    // The check polls up to 5000 times with a 1 ms sleep between, so at least 5 s. On timeout it
    // returns false, letting ASSERT_TRUE fail the test instead of hanging it.
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<BYTE> stereo16(std::initializer_list<std::int16_t> values) {
    std::vector<BYTE> bytes;
    for (std::int16_t v : values) {
        // Each sample is written low byte first. For example, -16384 is 0xC000 as unsigned 16 bits
        // and becomes the bytes 0x00 then 0xC0.
        bytes.push_back(BYTE(std::uint16_t(v) & 0xFF));
        bytes.push_back(BYTE(std::uint16_t(v) >> 8));
    }
    return bytes;
}

// Runs the capture thread over the fakes until the test sets stop.
class CaptureRun {
public:
    // The counters and line list sit behind shared_ptrs that the hooks capture by value, so the
    // hook copies inside the thread keep them alive. The sleep hook counts a sleep by the interval
    // asked for, then always sleeps only 1 ms, which keeps 10 ms polls and watcher waits fast.
    CaptureRun(FakeAudio& audio, AudioSource source, AudioFormat encode = {44'100, 2}) {
        auto [sender, receiver] = make_audio_channel();
        receiver_ = std::move(receiver);
        CoreAudioHooks hooks{.create_enumerator = audio.factory(),
                             .sleep =
                                 [watches = watches_, polls = polls_](std::chrono::milliseconds d) {
                                     if (d == stop_watch_interval) ++*watches;
                                     if (d == capture_poll_interval) ++*polls;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 },
                             .report =
                                 [lines = lines_, reports = reports_](std::string_view line) {
                                     lines->emplace_back(line);
                                     ++*reports;
                                 }};
        // The thread captures this, so a CaptureRun must not be moved while the thread runs. done_
        // turns true only once audio_capture_thread has returned.
        thread_ = std::thread([this, hooks, source, encode, tx = std::move(sender)]() mutable {
            audio_capture_thread(std::move(tx), stop_flag(state_), source, encode, hooks);
            done_ = true;
        });
    }
    ~CaptureRun() {
        // If an ASSERT left the test early, this still sets stop and joins. Destroying a joinable
        // std::thread would call std::terminate.
        if (thread_.joinable()) stop();
    }
    void stop() {
        // Start-failure tests show the thread returns only after stop is set, so the join waits
        // for exactly this flag.
        state_->stop = true;
        thread_.join();
    }

    AudioReceiver& receiver() { return receiver_; }
    bool done() const { return done_.load(); }
    // The watcher's sleeps so far.
    int watches() const { return watches_->load(); }
    // The capture thread's 10 ms sleeps so far.
    int polls() const { return polls_->load(); }
    // The lines reported so far.
    int reports() const { return reports_->load(); }
    const std::shared_ptr<RecordingState>& state() const { return state_; }
    // The lines reported; read only after stop().
    const std::vector<std::string>& lines() const { return *lines_; }

private:
    std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingState> state_ = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    std::shared_ptr<std::atomic<int>> watches_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> polls_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> reports_ = std::make_shared<std::atomic<int>>(0);
    AudioReceiver receiver_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

TEST(CoreAudioProbe, ReadsTheMixFormatOfTheSourcesDefaultConsoleEndpoint) {
    for (AudioSource source : {AudioSource::System, AudioSource::Mic}) {
        FakeAudio audio;
        audio.client.mix = extensible_mix(sub_type_float, 32, 6, 96'000, 0x3F);
        std::vector<std::string> lines;
        // The expected block_align of 24 is 6 channels times 4-byte floats. The reporter collects
        // lines so the test can show that a readable format reports none.
        EXPECT_EQ(probe_audio_device(source, audio.factory(), [&](std::string_view l) { lines.emplace_back(l); }),
                  (DeviceMixFormat{.rate = 96'000,
                                   .channels = 6,
                                   .channel_mask = 0x3F,
                                   .sample = SampleType::Float32,
                                   .block_align = 24}));
        // The probe ends at GetMixFormat: no Initialize, Start or notification registration takes
        // place.
        EXPECT_EQ(audio.log.calls(), probe_calls(int(source)));
        EXPECT_TRUE(lines.empty());
        audio.expect_references_returned("probe");
    }
}

TEST(CoreAudioProbe, ReadsSurroundIntegerAndPlainMixFormats) {
    struct Case {
        const char* name;
        WAVEFORMATEXTENSIBLE mix;
        DeviceMixFormat expected;
    };
    // Integer block_align follows bits and channels. 5.1 at 24 bits is 6 × 3 = 18, and stereo at
    // 32 bits is 2 × 4 = 8. The plain cases report channel_mask 0 because no extension is read.
    const Case cases[] = {
        {"7.1 float",
         extensible_mix(sub_type_float, 32, 8, 48'000, 0x63F),
         {.rate = 48'000, .channels = 8, .channel_mask = 0x63F, .sample = SampleType::Float32, .block_align = 32}},
        {"5.1 pcm 24",
         extensible_mix(sub_type_pcm, 24, 6, 48'000, 0x60F),
         {.rate = 48'000, .channels = 6, .channel_mask = 0x60F, .sample = SampleType::Int24, .block_align = 18}},
        {"stereo pcm 32",
         extensible_mix(sub_type_pcm, 32, 2, 44'100, 0x3),
         {.rate = 44'100, .channels = 2, .channel_mask = 0x3, .sample = SampleType::Int32, .block_align = 8}},
        {"plain pcm 16",
         plain_mix(WAVE_FORMAT_PCM, 16, 2, 44'100),
         {.rate = 44'100, .channels = 2, .channel_mask = 0, .sample = SampleType::Int16, .block_align = 4}},
        {"plain float",
         plain_mix(WAVE_FORMAT_IEEE_FLOAT, 32, 1, 16'000),
         {.rate = 16'000, .channels = 1, .channel_mask = 0, .sample = SampleType::Float32, .block_align = 4}},
    };
    for (const Case& c : cases) {
        FakeAudio audio;
        audio.client.mix = c.mix;
        // A reporter that fails the test proves that readable formats produce no line.
        EXPECT_EQ(probe_audio_device(AudioSource::System, audio.factory(), [](std::string_view) { FAIL(); }),
                  c.expected)
            << c.name;
        audio.expect_references_returned(c.name);
    }
}

TEST(CoreAudioProbe, AFormatItCannotReadIsNoFormatWithOneLine) {
    struct Case {
        const char* name;
        WAVEFORMATEXTENSIBLE mix;
        const char* line;
    };
    WAVEFORMATEXTENSIBLE short_extension = extensible_mix(sub_type_float, 32, 2, 48'000, 0x3);
    short_extension.Format.cbSize = 6;  // too short to hold the mask and sub-type: never read
    // From the expected lines: an extensible format is named by its sub-type tag in eight hex
    // digits, while a plain format, or one whose extension is too short, is named by wFormatTag in
    // four. 8-bit PCM and 64-bit float are rejected even though their tags are known.
    const Case cases[] = {
        {"pass-through", extensible_mix(sub_type_ac3, 16, 2, 48'000, 0x3),
         "audio: device format 0x00000092 not supported, recording without sound"},
        {"8-bit", extensible_mix(sub_type_pcm, 8, 2, 48'000, 0x3),
         "audio: device format 0x00000001 not supported, recording without sound"},
        {"plain double", plain_mix(WAVE_FORMAT_IEEE_FLOAT, 64, 2, 48'000),
         "audio: device format 0x0003 not supported, recording without sound"},
        {"short extension", short_extension, "audio: device format 0xfffe not supported, recording without sound"},
    };
    for (const Case& c : cases) {
        FakeAudio audio;
        audio.client.mix = c.mix;
        std::vector<std::string> lines;
        EXPECT_EQ(probe_audio_device(AudioSource::System, audio.factory(),
                                     [&](std::string_view l) { lines.emplace_back(l); }),
                  std::nullopt)
            << c.name;
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.name;
        // All four probe calls are made in every case: the rejection comes after the mix format
        // was read, and the reference checks show that format's owners were still released.
        EXPECT_EQ(audio.log.calls(), probe_calls(0)) << c.name;
        audio.expect_references_returned(c.name);
    }
}

TEST(CoreAudioProbe, EveryFailureGivesNoFormatAndReturnsEveryReference) {
    struct Case {
        const char* name;
        void (*set)(FakeAudio&);
        std::size_t calls;
    };
    // calls truncates probe_calls at the failing step. An Activate failure, for example, logs the
    // factory, the ask and Activate only. A zero rate or zero channel count passes GetMixFormat
    // and is rejected with no line, unlike an unreadable sub-type.
    const Case cases[] = {
        {"factory", [](FakeAudio& a) { a.failures.factory = REGDB_E_CLASSNOTREG; }, 1},
        {"no endpoint", [](FakeAudio& a) { a.failures.endpoint = not_found; }, 2},
        {"endpoint without device", [](FakeAudio& a) { a.failures.endpoint_without_device = true; }, 2},
        {"activate", [](FakeAudio& a) { a.failures.activate = E_ACCESSDENIED; }, 3},
        {"mix format", [](FakeAudio& a) { a.failures.mix_format = E_OUTOFMEMORY; }, 4},
        {"rate 0", [](FakeAudio& a) { a.client.mix.Format.nSamplesPerSec = 0; }, 4},
        {"no channels", [](FakeAudio& a) { a.client.mix.Format.nChannels = 0; }, 4},
    };
    const Reporter silent = [](std::string_view) { FAIL(); };
    for (const Case& c : cases) {
        FakeAudio audio;
        c.set(audio);
        EXPECT_EQ(probe_audio_device(AudioSource::System, audio.factory(), silent), std::nullopt) << c.name;
        const Log expected = probe_calls(0);
        EXPECT_EQ(audio.log.calls(), Log(expected.begin(), expected.begin() + c.calls)) << c.name;
        audio.expect_references_returned(c.name);
    }
    FakeAudio audio;
    // AudioSource::Off asks nothing at all: not even the factory is called.
    EXPECT_EQ(probe_audio_device(AudioSource::Off, audio.factory(), silent), std::nullopt);
    EXPECT_TRUE(audio.log.calls().empty());
}

TEST(CoreAudioProbe, TheSystemEnumeratorHereHasNoEndpoint) {
    // CoUninitialize is called only when CoInitializeEx succeeded, and S_FALSE counts as success,
    // so the test balances exactly the initialization it made.
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ComPtr<IMMDeviceEnumerator> enumerator;
    ASSERT_HRESULT_SUCCEEDED(create_device_enumerator(enumerator.put()));
    ComPtr<IMMDevice> device;
    EXPECT_HRESULT_FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put()));
    // The enumerator is released before the probes and before CoUninitialize runs.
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
    // System's stream is initialized with flags 0x20000 and Mic's with none. The duration of
    // 2'000'000 REFERENCE_TIME units is 200 ms.
    for (const Case& c : {Case{AudioSource::System, "0x20000"}, Case{AudioSource::Mic, "0x0"}}) {
        FakeAudio audio;
        // The first packet holds two frames. The second holds one frame, (-1.0, 0.25), which does
        // not appear among the two blocks the test waits for.
        audio.capture.queue(stereo16({16384, -16384, 0, 32767}));
        audio.capture.queue(stereo16({-32768, 8192}));
        // The notices are registered for the capture's life, around every stream.
        Log expected = watch_calls;
        const Log probe = probe_calls(int(c.source));
        expected.insert(expected.end(), probe.begin(), probe.end());
        expected.insert(expected.end(),
                        {fmt::format("Initialize mode 0 flags {} duration 2000000 periodicity 0 rate 44100 "
                                     "session none",
                                     c.flags),
                         "GetService capture", "Start", "GetId", "GetBuffer positions none", "ReleaseBuffer 2",
                         "GetBuffer positions none", "ReleaseBuffer 1", "Stop", unwatch_call});
        {
            CaptureRun run(audio, c.source);
            std::vector<AudioBlock> blocks;
            AudioBlock block;
            ASSERT_TRUE(eventually([&] {
                while (run.receiver().try_receive(block) == ReceiveStatus::Received) blocks.push_back(block);
                return blocks.size() == 2;
            }));
            // At the encode format's rate: frame for frame, the last one held back.
            EXPECT_EQ(blocks[0], (AudioBlock{0.5f, -0.5f}));
            EXPECT_EQ(blocks[1], (AudioBlock{0.0f, 32767.0f / 32768.0f}));
            EXPECT_FALSE(run.done());
            run.stop();
            EXPECT_EQ(run.receiver().try_receive(block), ReceiveStatus::Closed);
            // A count of 1 means the capture thread's copy of the state, made through stop_flag,
            // was released when the thread returned.
            EXPECT_EQ(run.state().use_count(), 1);
        }
        // In the log, Stop follows the last ReleaseBuffer and unregistration comes last, after the
        // stream is stopped.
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
        {"unreadable format", [](FakeAudio& a) { a.client.mix = extensible_mix(sub_type_ac3, 16, 2, 48'000, 3); }, 4},
        {"no channels", [](FakeAudio& a) { a.client.mix.Format.nChannels = 0; }, 4},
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
            // Closed shows that the thread dropped its sender after the failed start without
            // sending anything.
            ASSERT_TRUE(eventually([&] { return run.receiver().try_receive(block) == ReceiveStatus::Closed; }))
                << c.name;
            // The watcher goes on looking for stop, and the thread waits for it.
            const int seen = run.watches();
            // Three more watcher sleeps after Closed show the thread is still looping, waiting for
            // stop, instead of having returned.
            ASSERT_TRUE(eventually([&] { return run.watches() >= seen + 3; })) << c.name;
            EXPECT_FALSE(run.done()) << c.name;
            run.stop();
            EXPECT_TRUE(run.done()) << c.name;
            // A failed start leaves no error in the recording state. Unlike probe_audio_device
            // with its reporter, it also reports no line, even for the unreadable format.
            EXPECT_FALSE(run.state()->error().has_value()) << c.name;
            EXPECT_TRUE(run.lines().empty()) << c.name;
        }
        Log steps = probe_calls(0);
        // c.calls truncates these steps at the failure. An Initialize failure, for example, is 5
        // steps and ends at Initialize. GetId appears only after a successful Start, so no case
        // reaches it.
        steps.insert(steps.end(), {"Initialize mode 0 flags 0x20000 duration 2000000 periodicity 0 rate 44100 "
                                   "session none",
                                   "GetService capture", "Start"});
        // The notices go with the enumerator: registered first, unregistered last.
        const bool no_enumerator = FAILED(audio.failures.factory);
        // When the factory fails there is no enumerator, so no registration is made and none is
        // undone.
        Log expected = no_enumerator ? Log{"factory"} : watch_calls;
        expected.insert(expected.end(), steps.begin(), steps.begin() + c.calls);
        if (!no_enumerator) expected.push_back(unwatch_call);
        EXPECT_EQ(audio.log.calls(), expected) << c.name;
        audio.expect_references_returned(c.name);
    }
}

namespace {

// Float frames of a 5.1 mix with 0.5 in the centre and 1.0 in the LFE.
std::vector<BYTE> surround_float(std::size_t frames) {
    // In the 0x3F layout the six channels run left, right, centre, LFE, back left, back right.
    // Index 2 is therefore the centre and index 3 the LFE, and each frame takes 24 bytes.
    std::vector<float> samples(frames * 6, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        samples[f * 6 + 2] = 0.5f;
        samples[f * 6 + 3] = 1.0f;
    }
    std::vector<BYTE> bytes(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

const std::wstring headphones_id = L"{0.0.0.00000000}.{headphones}";

std::string initialize_call(int rate) {
    return fmt::format("Initialize mode 0 flags 0x20000 duration 2000000 periodicity 0 rate {} session none", rate);
}

// The calls of one endpoint's start, from the factory to Start and the id.
Log start_calls(int rate) {
    Log calls = probe_calls(0);
    calls.insert(calls.end(), {initialize_call(rate), "GetService capture", "Start", "GetId"});
    return calls;
}

// Joins the expected call groups of consecutive streams into one log, in order.
Log joined(std::initializer_list<Log> parts) {
    Log out;
    for (const Log& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

TEST(CoreAudioCapture, ADeviceInvalidatedMidWayGivesWayToTheNewDefaultAtItsOwnRate) {
    FakeAudio audio;  // 44.1 kHz stereo 16-bit
    audio.capture.queue(stereo16({16384, -16384, 0, 32767}));
    audio.capture.queue(stereo16({-32768, 8192}));
    audio.capture.invalidate_when_drained();
    // Headphones plugged in: a 48 kHz 5.1 float endpoint is the new default.
    FakeEndpoint headphones(audio.log, audio.failures, headphones_id);
    headphones.client.mix = extensible_mix(sub_type_float, 32, 6, 48'000, 0x3F);
    headphones.capture.queue(surround_float(3), 3);
    // The first ask gets the speakers. The ask after the invalidation gets the headphones, which
    // then open at their own 48 kHz rate, not the 44.1 kHz encode rate.
    audio.enumerator.defaults = {&audio.device, &headphones.device};

    const Log expected = joined({watch_calls,
                                 start_calls(44'100),
                                 {"GetBuffer positions none", "ReleaseBuffer 2", "GetBuffer positions none",
                                  "ReleaseBuffer 1", "GetNextPacketSize invalidated", "Stop"},
                                 start_calls(48'000),
                                 {"GetBuffer positions none", "ReleaseBuffer 3", "Stop", unwatch_call}});
    {
        CaptureRun run(audio, AudioSource::System, {44'100, 2});
        std::vector<AudioBlock> blocks;
        AudioBlock block;
        ASSERT_TRUE(eventually([&] {
            while (run.receiver().try_receive(block) == ReceiveStatus::Received) blocks.push_back(block);
            return blocks.size() == 3;
        }));
        run.stop();
        EXPECT_EQ(blocks[0], (AudioBlock{0.5f, -0.5f}));
        EXPECT_EQ(blocks[1], (AudioBlock{0.0f, 32767.0f / 32768.0f}));
        // 48 kHz into 44.1 kHz: 3 frames give 2, the centre on both sides, no LFE.
        const float centre = 0.5f * 0.7071f;
        EXPECT_EQ(blocks[2], (AudioBlock{centre, centre, centre, centre}));
        // Switching to another device reports no line.
        EXPECT_TRUE(run.lines().empty());
    }
    EXPECT_EQ(audio.log.calls(), expected);
    audio.expect_references_returned("first device");
    headphones.expect_references_returned("second device");
}

namespace {

// Every block that arrives until there are count of them.
std::vector<AudioBlock> blocks_until(CaptureRun& run, std::size_t count) {
    std::vector<AudioBlock> blocks;
    AudioBlock block;
    // EXPECT rather than ASSERT, so a timeout still returns whatever arrived and the caller's size
    // check reports it.
    EXPECT_TRUE(eventually([&] {
        while (run.receiver().try_receive(block) == ReceiveStatus::Received) blocks.push_back(block);
        return blocks.size() >= count;
    }));
    return blocks;
}

std::size_t count_of(const Log& log, const std::string& entry) {
    return std::size_t(std::count(log.begin(), log.end(), entry));
}

// The entry a render, console-role ask logs. Counting it shows how often the adapter looked for a
// default again.
const std::string default_asked = "GetDefaultAudioEndpoint flow 0 role 0";

}  // namespace

TEST(CoreAudioCapture, ADefaultThatMovesWhileTheOldDeviceStillWorksTakesTheCaptureAlong) {
    FakeAudio audio;  // the speakers: 44.1 kHz stereo 16-bit, never invalidated
    audio.capture.queue(stereo16({16384, -16384, 0, 32767}));
    FakeEndpoint headphones(audio.log, audio.failures, headphones_id);
    headphones.client.mix = extensible_mix(sub_type_float, 32, 6, 48'000, 0x3F);
    headphones.capture.queue(surround_float(3), 3);
    {
        CaptureRun run(audio, AudioSource::System, {44'100, 2});
        EXPECT_EQ(blocks_until(run, 1).size(), 1u);
        // Notices of another data flow, of the other roles, and of the open device
        // itself change nothing.
        audio.enumerator.notify_default(eCapture, eConsole, &headphones.device);
        audio.enumerator.notify_default(eRender, eMultimedia, &headphones.device);
        audio.enumerator.notify_default(eRender, eCommunications, &headphones.device);
        audio.enumerator.notify_default(eRender, eConsole, &audio.device);
        const int seen = run.polls();
        // Five more polls give the capture loop time to act on the notices. The ask count staying
        // at 1 proves it did not.
        ASSERT_TRUE(eventually([&] { return run.polls() >= seen + 5; }));
        EXPECT_EQ(count_of(audio.log.calls(), default_asked), 1u);
        // The user picks the headphones: the speakers stay present and working.
        audio.enumerator.change_default(eRender, &headphones.device);
        const std::vector<AudioBlock> blocks = blocks_until(run, 1);
        ASSERT_EQ(blocks.size(), 1u);
        const float centre = 0.5f * 0.7071f;
        EXPECT_EQ(blocks[0], (AudioBlock{centre, centre, centre, centre}));
        run.stop();
        EXPECT_TRUE(run.lines().empty());
    }
    EXPECT_EQ(audio.log.calls(), joined({watch_calls,
                                         start_calls(44'100),
                                         {"GetBuffer positions none", "ReleaseBuffer 2", "Stop"},
                                         start_calls(48'000),
                                         {"GetBuffer positions none", "ReleaseBuffer 3", "Stop", unwatch_call}}));
    audio.expect_references_returned("speakers");
    headphones.expect_references_returned("headphones");
}

TEST(CoreAudioCapture, AReopenThatFailsTwiceThenSucceedsGoesOnWithoutALine) {
    FakeAudio audio;
    audio.capture.queue(stereo16({16384, -16384, 0, 32767}));
    audio.capture.invalidate_when_drained();
    FakeEndpoint headphones(audio.log, audio.failures, headphones_id);
    headphones.capture.queue(stereo16({8192, 8192, -8192, -8192}));
    // The system has not promoted the next device yet at the first two asks.
    audio.enumerator.defaults = {&audio.device, nullptr, nullptr, &headphones.device};
    {
        CaptureRun run(audio, AudioSource::System);
        EXPECT_EQ(blocks_until(run, 2).size(), 2u);
        run.stop();
        // Two failed asks recover well before the two-second limit of the next test, so no line is
        // reported.
        EXPECT_TRUE(run.lines().empty());
    }
    EXPECT_EQ(audio.log.calls(),
              joined({watch_calls,
                      start_calls(44'100),
                      {"GetBuffer positions none", "ReleaseBuffer 2", "GetNextPacketSize invalidated", "Stop",
                       "factory", default_asked, "factory", default_asked},
                      start_calls(44'100),
                      {"GetBuffer positions none", "ReleaseBuffer 2", "Stop", unwatch_call}}));
    audio.expect_references_returned("speakers");
    headphones.expect_references_returned("headphones");
}

TEST(CoreAudioCapture, NoDeviceForTwoSecondsThenOneGivesOneLineAndTheSoundAgain) {
    FakeAudio audio;
    audio.capture.queue(stereo16({16384, -16384, 0, 32767}));
    FakeEndpoint headset(audio.log, audio.failures, L"{0.0.0.00000000}.{headset}");
    headset.capture.queue(stereo16({8192, 8192, -8192, -8192}));
    {
        CaptureRun run(audio, AudioSource::System);
        EXPECT_EQ(blocks_until(run, 1).size(), 1u);
        // The only device is unplugged: its stream is invalidated, and the system
        // says that no default is left for any role.
        audio.capture.invalidate();
        // Every later ask now answers not_found, both the immediate one and each timed retry.
        audio.enumerator.change_default(eRender, nullptr);
        // One report line marks the point where the retries give up.
        ASSERT_TRUE(eventually([&] { return run.reports() == 1; }));
        // 1 + 21 asks: at once, then every 100 ms for 2 s.
        EXPECT_EQ(count_of(audio.log.calls(), default_asked), 22u);
        const int seen = run.polls();
        ASSERT_TRUE(eventually([&] { return run.polls() >= seen + 5; }));
        // Once the line is out, the adapter stops asking on its own and waits for a notice. The
        // count stays at 22 across five more polls.
        EXPECT_EQ(count_of(audio.log.calls(), default_asked), 22u);
        // A headset is plugged in and becomes the default.
        audio.enumerator.change_default(eRender, &headset.device);
        EXPECT_EQ(blocks_until(run, 1).size(), 1u);
        run.stop();
        // The line says the rest goes without sound, yet the headset's notice still brings the
        // sound back, as the block above shows.
        EXPECT_EQ(run.lines(), (std::vector<std::string>{"audio: device lost, recording the rest without sound"}));
    }
    const Log calls = audio.log.calls();
    // The 23rd ask is the one the headset's notice brings, and it succeeds.
    EXPECT_EQ(count_of(calls, default_asked), 23u);
    // The run ends with the headset's one packet, its Stop, and then the unregistration.
    EXPECT_EQ(Log(calls.end() - 4, calls.end()),
              (Log{"GetBuffer positions none", "ReleaseBuffer 2", "Stop", unwatch_call}));
    audio.expect_references_returned("unplugged");
    headset.expect_references_returned("headset");
}

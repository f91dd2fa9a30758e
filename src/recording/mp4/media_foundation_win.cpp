/*
 * Loads the two Media Foundation libraries from the system folder at run time and fills a
 * MediaFoundationApi table with their exports. One process-wide table sits behind
 * media_foundation(). Each mf_startup overload works through a table, so tests can hand in fakes.
 */
#include "recording/mp4/media_foundation_win.h"

#include "core/base/winapi.h"

namespace {

constexpr std::string_view not_available = "Media Foundation is not available";
// MF_VERSION of the Windows 7 and later SDKs; the headers' value depends on WINVER.
constexpr ULONG mf_version = 0x20070;

// Only system-folder copies are loaded: a DLL of the same name beside the program
// or in the current folder is never picked up.
Result<HMODULE> system_library(const wchar_t* name) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The Win32 code is read right after the failed load, before any other call can change it.
    if (module == nullptr) return fail(make_error(std::string(not_available), last_win32_error()));
    return module;
}

// The cast assumes the export has the slot's signature; only the name is looked up.
template <class Fn>
Status resolve(HMODULE module, const char* export_name, Fn& slot) {
    FARPROC proc = GetProcAddress(module, export_name);
    if (proc == nullptr) return fail(make_error(std::string(not_available), last_win32_error()));
    slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
    return {};
}

}  // namespace

Result<MediaFoundationApi> load_media_foundation(const MediaFoundationLibraries& libraries) {
    Result<HMODULE> platform = system_library(libraries.platform);
    if (!platform) return fail(platform.error());
    Result<HMODULE> read_write = system_library(libraries.read_write);
    if (!read_write) return fail(read_write.error());

    MediaFoundationApi api{};
    // Every resolve runs while the list is built, before the loop looks at any result. The loop
    // then returns the first failure in list order.
    for (Status step : {
             resolve(*platform, "MFStartup", api.startup),
             resolve(*platform, "MFCreateAttributes", api.create_attributes),
             resolve(*platform, "MFCreateMediaType", api.create_media_type),
             resolve(*platform, "MFCreateMemoryBuffer", api.create_memory_buffer),
             resolve(*platform, "MFCreateSample", api.create_sample),
             resolve(*read_write, "MFCreateSinkWriterFromURL", api.create_sink_writer_from_url),
             resolve(*read_write, "MFCreateSourceReaderFromURL", api.create_source_reader_from_url),
         }) {
        if (!step) return fail(step.error());
    }
    return api;
}

Result<const MediaFoundationApi*> media_foundation() {
    // A function-local static, so it is initialised once even with concurrent first calls. A
    // failed load is kept too, and later calls return that same error without retrying.
    static const Result<MediaFoundationApi> api = load_media_foundation({});
    if (!api) return fail(api.error());
    // The pointer is to the static, so it stays valid for the rest of the process.
    return &*api;
}

Status mf_startup(const MediaFoundationApi& api) {
    // MFSTARTUP_FULL also starts the sockets layer, besides the core platform.
    const HRESULT hr = api.startup(mf_version, MFSTARTUP_FULL);
    if (FAILED(hr)) return fail(hresult_error(hr).context("MFStartup"));
    return {};
}

Status mf_startup() {
    Result<const MediaFoundationApi*> api = media_foundation();
    if (!api) return fail(api.error());
    return mf_startup(**api);
}

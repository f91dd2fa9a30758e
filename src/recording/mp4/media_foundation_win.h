#pragma once
// Media Foundation reached at run time (_win.cpp only). The N editions of Windows
// lack it until the Media Feature Pack is installed, and an executable that imports
// mfplat.dll or mfreadwrite.dll would not start there at all; loaded on demand, only
// recording, probing and trimming fail.
#include <windows.h>

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include "core/base/error.h"

// The entry points the recorder, the MP4 writer, probing and trimming use. Tests
// fill a table with fakes to stand in for the platform.
struct MediaFoundationApi {
    HRESULT(WINAPI* startup)(ULONG version, DWORD flags) = nullptr;
    HRESULT(WINAPI* create_attributes)(IMFAttributes** attributes, UINT32 initial_size) = nullptr;
    HRESULT(WINAPI* create_media_type)(IMFMediaType** type) = nullptr;
    HRESULT(WINAPI* create_memory_buffer)(DWORD max_length, IMFMediaBuffer** buffer) = nullptr;
    HRESULT(WINAPI* create_sample)(IMFSample** sample) = nullptr;
    HRESULT(WINAPI* create_sink_writer_from_url)
    (LPCWSTR url, IMFByteStream* stream, IMFAttributes* attributes, IMFSinkWriter** writer) = nullptr;
    HRESULT(WINAPI* create_source_reader_from_url)
    (LPCWSTR url, IMFAttributes* attributes, IMFSourceReader** reader) = nullptr;
};

// The DLLs the table comes from; tests name one that does not exist.
struct MediaFoundationLibraries {
    const wchar_t* platform = L"mfplat.dll";
    const wchar_t* read_write = L"mfreadwrite.dll";
};

// Loads the libraries from the system folder only and resolves every entry point.
// A missing library or export gives "Media Foundation is not available" over the
// loader's error (its Win32 code and the system's message). The libraries stay
// loaded for the process's life.
Result<MediaFoundationApi> load_media_foundation(const MediaFoundationLibraries& libraries);

// The process's table, loaded on first use; later calls give the same result.
Result<const MediaFoundationApi*> media_foundation();

// MFStartup with MF_VERSION and MFSTARTUP_FULL; a failure gets the context "MFStartup".
Status mf_startup(const MediaFoundationApi& api);
// The same through the process's table; when Media Foundation cannot be loaded, the
// loader's error is returned as it is.
Status mf_startup();

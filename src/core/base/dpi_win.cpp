#include "core/base/dpi_win.h"

#include "core/base/gdi_win.h"

namespace {

// Declared here rather than taken from the SDK headers, which declare them as
// imports: naming one of those would put it back into the import table.
using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(HANDLE context);
using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int awareness);
using SetProcessDpiAwareFn = BOOL(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND window);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR monitor, int kind, UINT* dpi_x, UINT* dpi_y);

const HANDLE per_monitor_aware_v2_context = reinterpret_cast<HANDLE>(LONG_PTR(-4));
constexpr int process_per_monitor_dpi_aware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
constexpr int effective_dpi = 0;                  // MDT_EFFECTIVE_DPI
constexpr UINT default_dpi = 96;

template <class Fn>
Fn find(const ExportLookup& lookup, const wchar_t* module_name, const char* export_name) {
    return reinterpret_cast<Fn>(lookup(module_name, export_name));
}

}  // namespace

void* lookup_system_export(const wchar_t* module_name, const char* export_name) {
    HMODULE module = GetModuleHandleW(module_name);
    // Only the system folder's copy: a DLL of the same name beside the program or
    // in the current folder is never loaded.
    if (module == nullptr) module = LoadLibraryExW(module_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, export_name));
}

DpiAwarenessCall set_process_dpi_awareness(const ExportLookup& lookup) {
    // Each call fails with "access denied" once the awareness is set, by the
    // manifest among others; any other failure (a system that does not know the
    // value) leaves the next call to try.
    auto set_context = find<SetProcessDpiAwarenessContextFn>(lookup, L"user32.dll", "SetProcessDpiAwarenessContext");
    if (set_context != nullptr) {
        if (set_context(per_monitor_aware_v2_context)) return DpiAwarenessCall::per_monitor_v2;
        if (GetLastError() == ERROR_ACCESS_DENIED) return DpiAwarenessCall::already_set;
    }
    if (auto set_awareness = find<SetProcessDpiAwarenessFn>(lookup, L"shcore.dll", "SetProcessDpiAwareness")) {
        const HRESULT hr = set_awareness(process_per_monitor_dpi_aware);
        if (SUCCEEDED(hr)) return DpiAwarenessCall::per_monitor;
        if (hr == E_ACCESSDENIED) return DpiAwarenessCall::already_set;
    }
    if (auto set_aware = find<SetProcessDpiAwareFn>(lookup, L"user32.dll", "SetProcessDPIAware")) {
        if (set_aware()) return DpiAwarenessCall::system_aware;
    }
    return DpiAwarenessCall::none;
}

std::uint32_t window_dpi(HWND window, const ExportLookup& lookup) {
    if (auto for_window = find<GetDpiForWindowFn>(lookup, L"user32.dll", "GetDpiForWindow")) {
        // 0 for a window handle that is not valid.
        if (const UINT dpi = for_window(window); dpi != 0) return dpi;
    }
    if (auto for_monitor = find<GetDpiForMonitorFn>(lookup, L"shcore.dll", "GetDpiForMonitor")) {
        UINT x = 0, y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (monitor != nullptr && SUCCEEDED(for_monitor(monitor, effective_dpi, &x, &y)) && x != 0) return x;
    }
    return system_dpi();
}

std::uint32_t system_dpi() {
    // A DPI-aware process reads the system DPI here, whatever monitor it is on.
    const WindowDc screen(nullptr);
    if (screen.get() == nullptr) return default_dpi;
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSX);
    return dpi > 0 ? std::uint32_t(dpi) : default_dpi;
}

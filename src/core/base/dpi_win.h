#pragma once
// DPI awareness and DPI queries (_win.cpp only) that start on every Windows 10.
// The user32 exports for them came with 1607 and 1703, and a program that imports
// one by name does not start on an older system at all, so each is looked up at
// run time and falls back to what that system has.
#include <windows.h>

#include <cstdint>
#include <functional>

// Finds an export: a module name ("user32.dll") and an export name in, the
// function's address out, or null when the module or the export is missing.
using ExportLookup = std::function<void*(const wchar_t* module_name, const char* export_name)>;

// The real lookup: user32 and gdi32 are already loaded; any other module (shcore)
// is loaded from the system folder only, and stays loaded.
void* lookup_system_export(const wchar_t* module_name, const char* export_name);

// lookup_system_export as a function of type Fn; null when the module or the
// export is missing. The DLLs that are not KnownDLLs
// are reached this way, never through the import table: the loader would look for
// those beside the program first.
template <class Fn>
Fn system_function(const wchar_t* module_name, const char* export_name) {
    return reinterpret_cast<Fn>(lookup_system_export(module_name, export_name));
}

// Which call made the process DPI aware.
enum class DpiAwarenessCall {
    per_monitor_v2,  // SetProcessDpiAwarenessContext (1703)
    per_monitor,     // SetProcessDpiAwareness of shcore (8.1)
    system_aware,    // SetProcessDPIAware (Vista)
    already_set,     // refused: the manifest or an earlier call set it first
    none,            // nothing was available or every call failed
};

// Makes the process per-monitor aware (version 2), else per-monitor aware, else
// system aware, taking the first call that exists and succeeds. A refusal because
// the awareness is already set ends the attempts: nothing can change it then.
DpiAwarenessCall set_process_dpi_awareness(const ExportLookup& lookup = lookup_system_export);

// The DPI of a window: GetDpiForWindow where the system has it, else the effective
// DPI of the window's monitor (GetDpiForMonitor), else the screen's LOGPIXELSX.
std::uint32_t window_dpi(HWND window, const ExportLookup& lookup = lookup_system_export);

// The system DPI (what GetDpiForSystem answers on 1607 and later): LOGPIXELSX of
// the screen; 96 when the screen has no DC.
std::uint32_t system_dpi();

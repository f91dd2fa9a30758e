/*
 * Drives set_process_dpi_awareness and window_dpi through a fake export lookup, so that each
 * Windows generation can be simulated on one machine. fake_lookup hands out a fake function only
 * when the current FakeSystem says that export exists. Both the lookup and the fakes log into that
 * FakeSystem, and the tests compare those logs with the expected call lists. The fixture points
 * the global fake at its own FakeSystem for each test and clears it afterwards. A last test checks
 * the real lookup and fallbacks against the newer calls themselves.
 */
#include "core/base/dpi_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A system of a chosen age: each export is there or not, and answers as set. The
// lookup records every export asked for; the fake exports record their arguments.
struct FakeSystem {
    // Whether the lookup finds this export; context_result is what the fake returns and
    // context_error what it leaves as the last error.
    bool has_context = false;  // user32!SetProcessDpiAwarenessContext (1703)
    BOOL context_result = TRUE;
    DWORD context_error = 0;
    bool has_shcore_awareness = false;  // shcore!SetProcessDpiAwareness (8.1)
    HRESULT shcore_awareness_result = S_OK;
    // Present by default, so a default FakeSystem stands for the oldest system modelled here.
    bool has_dpi_aware = true;  // user32!SetProcessDPIAware (Vista)
    BOOL dpi_aware_result = TRUE;
    // A dpi_for_window of 0 models a window that the call cannot answer for, which must send
    // window_dpi on to the monitor.
    bool has_dpi_for_window = false;  // user32!GetDpiForWindow (1607)
    UINT dpi_for_window = 0;
    // The fake writes dpi_for_monitor to both axes even when dpi_for_monitor_result is a failure,
    // so the code has to go by the HRESULT.
    bool has_dpi_for_monitor = false;  // shcore!GetDpiForMonitor (8.1)
    HRESULT dpi_for_monitor_result = S_OK;
    UINT dpi_for_monitor = 0;

    // asked records every lookup as module!export in order, whether found or not; called records
    // only the fake functions that actually ran.
    std::vector<std::string> asked{};
    std::vector<std::string> called{};  // "name(argument)"
};

// Set by FakeLookup's SetUp and dereferenced unchecked by every fake, so the fakes may only run
// inside a FakeLookup test.
FakeSystem* fake = nullptr;

BOOL WINAPI fake_set_context(HANDLE context) {
    // The context handle is logged as a signed integer, which is why the expected call reads -4.
    const LONG_PTR value = reinterpret_cast<LONG_PTR>(context);
    fake->called.push_back("SetProcessDpiAwarenessContext(" + std::to_string(value) + ")");
    // The last error is set even on success, so after a FALSE the code under test reads the error
    // chosen for this case.
    SetLastError(fake->context_error);
    return fake->context_result;
}
HRESULT WINAPI fake_set_awareness(int awareness) {
    fake->called.push_back("SetProcessDpiAwareness(" + std::to_string(awareness) + ")");
    return fake->shcore_awareness_result;
}
BOOL WINAPI fake_set_dpi_aware() {
    fake->called.push_back("SetProcessDPIAware()");
    return fake->dpi_aware_result;
}
UINT WINAPI fake_dpi_for_window(HWND) {
    fake->called.push_back("GetDpiForWindow");
    return fake->dpi_for_window;
}
HRESULT WINAPI fake_dpi_for_monitor(HMONITOR monitor, int kind, UINT* x, UINT* y) {
    // Only whether a monitor handle arrived and the kind number are logged; the tests expect a
    // non-null monitor and kind 0.
    fake->called.push_back("GetDpiForMonitor(" + std::string(monitor != nullptr ? "monitor" : "null") + ", " +
                           std::to_string(kind) + ")");
    *x = *y = fake->dpi_for_monitor;
    return fake->dpi_for_monitor_result;
}

std::string narrow(const wchar_t* text) {
    std::string out;
    // Keeps the low byte of each wide character, which is enough for the ASCII module names
    // compared below.
    for (; *text != 0; ++text) out.push_back(char(*text));
    return out;
}

void* fake_lookup(const wchar_t* module_name, const char* export_name) {
    const std::string module = narrow(module_name), name = export_name;
    fake->asked.push_back(module + "!" + name);
    // Gives the fake's address as void* when the system has it, null otherwise.
    auto pick = [](bool present, auto fn) { return present ? reinterpret_cast<void*>(fn) : nullptr; };
    if (module == "user32.dll" && name == "SetProcessDpiAwarenessContext")
        return pick(fake->has_context, fake_set_context);
    if (module == "shcore.dll" && name == "SetProcessDpiAwareness")
        return pick(fake->has_shcore_awareness, fake_set_awareness);
    if (module == "user32.dll" && name == "SetProcessDPIAware") return pick(fake->has_dpi_aware, fake_set_dpi_aware);
    if (module == "user32.dll" && name == "GetDpiForWindow") return pick(fake->has_dpi_for_window, fake_dpi_for_window);
    if (module == "shcore.dll" && name == "GetDpiForMonitor")
        return pick(fake->has_dpi_for_monitor, fake_dpi_for_monitor);
    // Any name not modelled here is reported as missing, just like an absent export.
    return nullptr;
}

class FakeLookup : public ::testing::Test {
protected:
    void SetUp() override { fake = &system_; }
    void TearDown() override { fake = nullptr; }
    FakeSystem system_;
};

struct AwarenessCase {
    const char* system;
    FakeSystem setup;
    DpiAwarenessCall result;
    std::vector<std::string> called;
};

}  // namespace

// Each system takes the newest call it has; a refusal because the awareness is
// already set (by the manifest) stops there, any other failure tries the next call.
TEST_F(FakeLookup, ProcessAwarenessTakesTheNewestCallTheSystemHas) {
    const std::string v2 = "SetProcessDpiAwarenessContext(-4)", v1 = "SetProcessDpiAwareness(2)",
                      system = "SetProcessDPIAware()";
    const AwarenessCase cases[] = {
        {"1703 and later", {.has_context = true, .has_shcore_awareness = true}, DpiAwarenessCall::per_monitor_v2, {v2}},
        {"1507 to 1607, 8.1", {.has_shcore_awareness = true}, DpiAwarenessCall::per_monitor, {v1}},
        {"7 and 8", {}, DpiAwarenessCall::system_aware, {system}},
        {"set by the manifest",
         {.has_context = true,
          .context_result = FALSE,
          .context_error = ERROR_ACCESS_DENIED,
          .has_shcore_awareness = true},
         DpiAwarenessCall::already_set,
         {v2}},
        {"set by the manifest, before 1703",
         {.has_shcore_awareness = true, .shcore_awareness_result = E_ACCESSDENIED},
         DpiAwarenessCall::already_set,
         {v1}},
        {"v2 not known",
         {.has_context = true,
          .context_result = FALSE,
          .context_error = ERROR_INVALID_PARAMETER,
          .has_shcore_awareness = true},
         DpiAwarenessCall::per_monitor,
         {v2, v1}},
        {"every call fails",
         {.has_context = true,
          .context_result = FALSE,
          .context_error = ERROR_INVALID_PARAMETER,
          .has_shcore_awareness = true,
          .shcore_awareness_result = E_INVALIDARG,
          .dpi_aware_result = FALSE},
         DpiAwarenessCall::none,
         {v2, v1, system}},
        {"nothing there", {.has_dpi_aware = false}, DpiAwarenessCall::none, {}},
    };
    for (const AwarenessCase& c : cases) {
        SCOPED_TRACE(c.system);
        // Assigning the whole setup also empties called and asked, so each case sees only its own
        // calls.
        system_ = c.setup;
        EXPECT_EQ(set_process_dpi_awareness(fake_lookup), c.result);
        // Example: in "v2 not known" the context call fails with ERROR_INVALID_PARAMETER, shcore
        // then succeeds, and the result is per_monitor after the calls {v2, v1}.
        EXPECT_EQ(system_.called, c.called);
    }
    // The order of the look-ups, on a system without any of them.
    system_ = {.has_dpi_aware = false};
    // With no export present, all three lookups still happen, newest first, so a missing export
    // never cuts the search short.
    set_process_dpi_awareness(fake_lookup);
    EXPECT_EQ(system_.asked,
              (std::vector<std::string>{"user32.dll!SetProcessDpiAwarenessContext", "shcore.dll!SetProcessDpiAwareness",
                                        "user32.dll!SetProcessDPIAware"}));
}

TEST_F(FakeLookup, WindowDpiFallsBackToTheMonitorThenTheScreen) {
    // The fakes ignore the window, but the real monitor lookup needs a real HWND to give the
    // non-null monitor the expected call shows.
    HWND desktop = GetDesktopWindow();
    // The expected answer whenever neither the window call nor the monitor call gives one;
    // "monitor query fails" must return it even though the fake wrote 120.
    const UINT screen = system_dpi();
    struct Case {
        const char* system;
        FakeSystem setup;
        UINT dpi;
        std::vector<std::string> called;
    };
    const std::string monitor = "GetDpiForMonitor(monitor, 0)";
    const Case cases[] = {
        {"1607 and later",
         {.has_dpi_for_window = true, .dpi_for_window = 144, .has_dpi_for_monitor = true, .dpi_for_monitor = 120},
         144,
         {"GetDpiForWindow"}},
        {"window not valid",
         {.has_dpi_for_window = true, .dpi_for_window = 0, .has_dpi_for_monitor = true, .dpi_for_monitor = 120},
         120,
         {"GetDpiForWindow", monitor}},
        {"8.1 to 1511", {.has_dpi_for_monitor = true, .dpi_for_monitor = 120}, 120, {monitor}},
        {"monitor query fails",
         {.has_dpi_for_monitor = true, .dpi_for_monitor_result = E_INVALIDARG, .dpi_for_monitor = 120},
         screen,
         {monitor}},
        {"7 and 8", {}, screen, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        system_ = c.setup;
        // Example: in "window not valid" GetDpiForWindow returns 0, so the monitor's 120 is
        // returned after two calls.
        EXPECT_EQ(window_dpi(desktop, fake_lookup), c.dpi);
        EXPECT_EQ(system_.called, c.called);
    }
}

// On a system that has all of them, the fallbacks answer what the newer calls do.
TEST(SystemDpi, AnswersWhatTheNewerCallsDo) {
    // Calls GetDpiForSystem and GetDpiForWindow directly, so it needs a system that exports both.
    EXPECT_EQ(system_dpi(), GetDpiForSystem());
    HWND desktop = GetDesktopWindow();
    EXPECT_EQ(window_dpi(desktop), GetDpiForWindow(desktop));
    // The monitor path alone, through the real shcore.
    const ExportLookup without_window_call = [](const wchar_t* module_name, const char* export_name) -> void* {
        if (std::string(export_name) == "GetDpiForWindow") return nullptr;
        return lookup_system_export(module_name, export_name);
    };
    EXPECT_EQ(window_dpi(desktop, without_window_call), GetDpiForWindow(desktop));

    EXPECT_NE(lookup_system_export(L"user32.dll", "SetProcessDPIAware"), nullptr);
    EXPECT_NE(lookup_system_export(L"shcore.dll", "GetDpiForMonitor"), nullptr);
    EXPECT_EQ(lookup_system_export(L"user32.dll", "NoSuchExport"), nullptr);
    // A module that cannot be loaded gives null rather than an error.
    EXPECT_EQ(lookup_system_export(L"zandroval_no_such_module.dll", "GetDpiForMonitor"), nullptr);
}

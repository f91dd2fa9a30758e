/*
 * Resolves Windows Runtime and Direct3D interop entry points from system-folder DLLs at run time
 * and wraps them as calls that return a Result. system_export loads a module and looks up one
 * export. required_export then puts a named "not available" message over the loader's error.
 * activation_factory resolves the three combase functions together on its first call and keeps
 * that outcome, a failure included, for every later call. The interop device function is cached
 * the same way, while enter_process_mta resolves its export anew on each call.
 */
#include "core/base/winrt_runtime_win.h"

#include <hstring.h>

#include "core/base/winapi.h"

namespace {

using RoGetActivationFactoryFn = HRESULT(WINAPI*)(HSTRING, REFIID, void**);
using WindowsCreateStringFn = HRESULT(WINAPI*)(LPCWSTR, UINT32, HSTRING*);
using WindowsDeleteStringFn = HRESULT(WINAPI*)(HSTRING);
using CoIncrementMTAUsageFn = HRESULT(WINAPI*)(void**);
using CreateDeviceFromDxgiFn = HRESULT(WINAPI*)(IUnknown*, IInspectable**);

// Only system-folder copies are loaded: a DLL of the same name beside the program
// or in the current folder is never picked up.
template <class Fn>
Result<Fn> system_export(const wchar_t* module_name, const char* export_name) {
    HMODULE module = LoadLibraryExW(module_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return fail(last_win32_error());
    FARPROC proc = GetProcAddress(module, export_name);
    if (proc == nullptr) return fail(last_win32_error());
    // The caller's Fn must match the export's real signature; nothing here checks it.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

template <class Fn>
Result<Fn> required_export(const wchar_t* module_name, const char* export_name, std::string_view missing) {
    Result<Fn> fn = system_export<Fn>(module_name, export_name);
    // The loader's error stays as the cause under the given message, so the message is the
    // outermost entry that is_runtime_activation_missing looks for.
    if (!fn) return fail(make_error(std::string(missing), std::move(fn).error()));
    return fn;
}

struct RuntimeStrings {
    RoGetActivationFactoryFn get_factory;
    WindowsCreateStringFn create_string;
    WindowsDeleteStringFn delete_string;
};

Result<RuntimeStrings> runtime_entry_points() {
    // All three exports share one message, so a missing export of any of them reads as the runtime
    // being absent.
    constexpr std::string_view missing = runtime_activation_missing;
    auto get_factory = required_export<RoGetActivationFactoryFn>(L"combase.dll", "RoGetActivationFactory", missing);
    if (!get_factory) return fail(get_factory.error());
    auto create = required_export<WindowsCreateStringFn>(L"combase.dll", "WindowsCreateString", missing);
    if (!create) return fail(create.error());
    auto remove = required_export<WindowsDeleteStringFn>(L"combase.dll", "WindowsDeleteString", missing);
    if (!remove) return fail(remove.error());
    return RuntimeStrings{*get_factory, *create, *remove};
}

}  // namespace

Result<void*> activation_factory(std::wstring_view class_name, REFIID iid) {
    // Resolved once per process by a function-local static, so later calls reuse the entry points,
    // or return the same stored error without loading combase.dll again.
    static const Result<RuntimeStrings> runtime = runtime_entry_points();
    if (!runtime) return fail(runtime.error());
    HSTRING name = nullptr;
    // The length is passed explicitly, so the view needs no terminating null.
    HRESULT hr = runtime->create_string(class_name.data(), UINT32(class_name.size()), &name);
    if (FAILED(hr)) return fail(hresult_error(hr));
    void* factory = nullptr;
    hr = runtime->get_factory(name, iid, &factory);
    // The string is deleted before hr is checked, so it is released whether or not the lookup
    // succeeded.
    runtime->delete_string(name);
    if (FAILED(hr)) return fail(hresult_error(hr));
    // A success that yields no pointer is turned into E_POINTER, so callers never receive a null
    // factory.
    if (factory == nullptr) return fail(hresult_error(E_POINTER));
    return factory;
}

bool is_runtime_activation_missing(const Error& error) {
    // The chain is checked first, so outermost is asked only of an error that has an entry.
    return !error.chain.empty() && error.outermost() == runtime_activation_missing;
}

Status enter_process_mta() {
    auto increment = required_export<CoIncrementMTAUsageFn>(L"ole32.dll", "CoIncrementMTAUsage",
                                                            "CoIncrementMTAUsage is not available");
    if (!increment) return fail(increment.error());
    // The cookie is never passed to a release, so the apartment reference lasts until the process
    // ends.
    void* cookie = nullptr;
    HRESULT hr = (*increment)(&cookie);
    if (FAILED(hr)) return fail(hresult_error(hr));
    return {};
}

Result<IInspectable*> direct3d11_device_from_dxgi(IUnknown* dxgi_device) {
    // Cached like the runtime entry points: a missing export fails every later call with the same
    // error.
    static const Result<CreateDeviceFromDxgiFn> create = required_export<CreateDeviceFromDxgiFn>(
        L"d3d11.dll", "CreateDirect3D11DeviceFromDXGIDevice", "CreateDirect3D11DeviceFromDXGIDevice is not available");
    if (!create) return fail(create.error());
    IInspectable* device = nullptr;
    HRESULT hr = (*create)(dxgi_device, &device);
    if (FAILED(hr)) return fail(hresult_error(hr));
    if (device == nullptr) return fail(hresult_error(E_POINTER));
    return device;
}

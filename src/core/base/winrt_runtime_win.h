#pragma once
// Windows Runtime entry points resolved at run time (_win.cpp only), so the
// program starts on systems without them and fails the capture with a clear
// error instead: RoGetActivationFactory and the string functions (combase.dll),
// CoIncrementMTAUsage, and CreateDirect3D11DeviceFromDXGIDevice, which Wine's
// d3d11.dll does not export.
#include <windows.h>

#include <inspectable.h>

#include <string_view>

#include "core/base/error.h"

// The activation factory of a runtime class, as iid. A failure of the call keeps
// its HRESULT (REGDB_E_CLASSNOTREG where the class does not exist,
// CO_E_NOTINITIALIZED on a thread without the runtime); a missing entry point
// gives "Windows Runtime activation is not available" over the loader's error.
Result<void*> activation_factory(std::wstring_view class_name, REFIID iid);

inline constexpr std::string_view runtime_activation_missing = "Windows Runtime activation is not available";
// True for the error of a system without the runtime's exports (Windows 7).
bool is_runtime_activation_missing(const Error& error);

// A reference on the process's multithreaded apartment, kept for the process's
// life, so threads without COM can use the runtime.
Status enter_process_mta();

// CreateDirect3D11DeviceFromDXGIDevice; a missing export gives
// "CreateDirect3D11DeviceFromDXGIDevice is not available" over the loader's error.
Result<IInspectable*> direct3d11_device_from_dxgi(IUnknown* dxgi_device);

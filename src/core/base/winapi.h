#pragma once
// Shared helpers for the Windows adapters (_win.cpp files only): wide strings and
// platform errors that keep their code and the system's message.
#include <windows.h>

#include <string>
#include <string_view>

#include "core/base/error.h"

// Native UTF-16 (wchar_t is 16-bit on Windows) <-> the portable u16string.
inline std::u16string to_u16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
inline std::wstring to_wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide_lossy(std::wstring_view text);

// The system's message for a Win32 error code, without its line break; empty when
// the system has none.
std::string system_message(DWORD code);
// "message (os error N)".
Error win32_error(DWORD code);
// The thread's last error as a Win32 error.
Error last_win32_error();
// "message (0x8007000E)", or "(0x8007000E)" alone when the system has no message.
Error hresult_error(HRESULT hr);
// HRESULT_FROM_WIN32 of the thread's last error.
Error last_error_as_hresult();

/*
 * Implements the Windows string and error helpers. Wide strings pass through the portable UTF-16
 * converters, and each error joins the system's message text with its numeric code.
 */
#include "core/base/winapi.h"

#include <fmt/format.h>

#include "core/base/utf.h"

std::wstring wide_from_utf8(std::string_view text) { return to_wide(utf8_to_utf16_lossy(text)); }

std::string utf8_from_wide_lossy(std::wstring_view text) {
    // Reads the wide buffer as char16_t, which relies on wchar_t being 16-bit on Windows.
    return utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A result of 0 means the system has no message for the code.
    if (length == 0 || buffer == nullptr) return {};
    std::wstring text(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return utf8_from_wide_lossy(text);
}

Error win32_error(DWORD code) {
    return make_platform_error(fmt::format("{} (os error {})", system_message(code), code), ErrorCodeKind::Win32, code);
}

Error last_win32_error() { return win32_error(GetLastError()); }

Error hresult_error(HRESULT hr) {
    // The HRESULT's bit pattern is passed as the message id.
    std::string message = system_message(DWORD(hr));
    std::string code = fmt::format("(0x{:08X})", std::uint32_t(hr));
    return make_platform_error(message.empty() ? code : message + " " + code, ErrorCodeKind::HResult,
                               std::uint32_t(hr));
}

// HRESULT_FROM_WIN32 of error 5 gives 0x80070005.
Error last_error_as_hresult() { return hresult_error(HRESULT_FROM_WIN32(GetLastError())); }

/*
 * Converts between runtime strings and UTF-16 text through three combase functions, looked up on
 * first use. A failed load is kept and returned by every later call. take_hstring copies a
 * string's units and then deletes the string. make_hstring creates a new string, which the caller
 * later passes to take_hstring.
 */
#include "core/ocr/hstring_win.h"

#include "core/base/winapi.h"

namespace {

using CreateFn = HRESULT(WINAPI*)(LPCWSTR, UINT32, HSTRING*);
using DeleteFn = HRESULT(WINAPI*)(HSTRING);
using RawBufferFn = PCWSTR(WINAPI*)(HSTRING, UINT32*);

struct StringFunctions {
    CreateFn create = nullptr;
    DeleteFn remove = nullptr;
    RawBufferFn raw_buffer = nullptr;
};

Result<StringFunctions> load_string_functions() {
    // Only the system folder's copy.
    HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (combase == nullptr) return fail(make_error("Windows Runtime strings are not available", last_win32_error()));
    const auto resolve = [combase](const char* name) { return reinterpret_cast<void*>(GetProcAddress(combase, name)); };
    StringFunctions fns{
        .create = reinterpret_cast<CreateFn>(resolve("WindowsCreateString")),
        .remove = reinterpret_cast<DeleteFn>(resolve("WindowsDeleteString")),
        .raw_buffer = reinterpret_cast<RawBufferFn>(resolve("WindowsGetStringRawBuffer")),
    };
    // If any one of the three is missing, the whole set fails, so a later call never goes through
    // a null pointer.
    if (!fns.create || !fns.remove || !fns.raw_buffer)
        return fail(make_error("Windows Runtime strings are not available", last_win32_error()));
    return fns;
}

const Result<StringFunctions>& string_functions() {
    // A function-local static is initialised once, even with concurrent first callers, and a
    // failure is cached rather than retried.
    static const Result<StringFunctions> fns = load_string_functions();
    return fns;
}

}  // namespace

Result<std::u16string> take_hstring(HSTRING text) {
    if (text == nullptr) return std::u16string();
    const Result<StringFunctions>& fns = string_functions();
    if (!fns) return fail(fns.error());  // cannot happen: the string came from the runtime
    UINT32 length = 0;
    const wchar_t* units = fns->raw_buffer(text, &length);
    // The length comes from raw_buffer rather than from a terminator, so every unit it reports is
    // copied; a null buffer gives empty text.
    std::u16string copy = units ? std::u16string(reinterpret_cast<const char16_t*>(units), length) : u"";
    // Deleted only after the copy is made, so the returned text never points into the freed
    // string.
    fns->remove(text);
    return copy;
}

Result<HSTRING> make_hstring(std::u16string_view text) {
    const Result<StringFunctions>& fns = string_functions();
    if (!fns) return fail(fns.error());
    HSTRING made = nullptr;
    // The view's size is passed as the length, so the text needs no terminating zero.
    HRESULT hr = fns->create(reinterpret_cast<const wchar_t*>(text.data()), UINT32(text.size()), &made);
    if (FAILED(hr)) return fail(hresult_error(hr));
    return made;
}

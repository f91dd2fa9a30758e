#pragma once
// Runtime strings (_win.cpp only), through combase resolved at run time like
// the rest of the runtime, so the program still starts where it is missing.
#include <windows.h>

#include <hstring.h>

#include <string>
#include <string_view>

#include "core/base/error.h"

// The units of a string the caller received, which this call deletes; a null
// string is the empty text.
Result<std::u16string> take_hstring(HSTRING text);

// A new string holding text (the caller deletes it with take_hstring); fakes of
// the runtime's objects use it.
Result<HSTRING> make_hstring(std::u16string_view text);

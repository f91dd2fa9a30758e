#pragma once
// Typing into an annotation's UTF-8 text from the window's character messages, which
// arrive one UTF-16 unit at a time: a character outside the Basic Multilingual Plane
// comes as a high surrogate followed by a low one.
#include <string>

// Applies one unit to text. pending holds a high surrogate waiting for its partner
// (0 for none). Backspace (8) removes the last Unicode scalar value; carriage return,
// escape, every other code below 32, DEL (127, what Ctrl+Backspace sends) and the C1
// controls (128..159) are ignored; a surrogate pair appends its character; an
// unpaired surrogate of either kind is dropped.
void type_unit(std::string& text, char16_t& pending, char16_t unit);

// Removes the last scalar value of well-formed UTF-8 text (nothing when empty).
void erase_last_scalar(std::string& text);

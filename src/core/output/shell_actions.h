#pragma once
// Shell actions: open a file with its default application, open a folder, show a
// file selected in Explorer. None reports anything.
#include <string>
#include <string_view>

// --- Portable ---

// Explorer's parameters for selecting a file: /select,"path" (invalid units
// become U+FFFD).
std::u16string select_parameters(std::u16string_view path);

// --- Windows ---

void open_file(const std::u16string& path);
// Creates the folder if missing and opens it; a path that is not a folder (a file,
// an executable) is never opened: one diagnostic line on standard error instead.
void open_folder(const std::u16string& folder);
// Starts explorer_program with /select,"path".
void show_in_folder(const std::u16string& file);
// Explorer by its full path in the system's Windows folder (GetSystemWindowsDirectoryW);
// empty when that folder cannot be read.
std::u16string explorer_program();

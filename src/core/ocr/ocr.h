#pragma once
// Text recognition of a capture through the platform's recogniser
// (Windows.Media.Ocr), in the user's profile languages.
//
// Declared here for portable callers, who reach them through the service records
// their Windows adapters fill in; the definitions live in ocr_win.cpp. Both block
// the calling thread (the main thread) until the service has finished; no window
// is pumped meanwhile.
#include <string>

#include "core/base/error.h"
#include "core/base/raster.h"

// The recognised lines joined by single line feeds; never blank ("no text found in
// the capture"). The caller's picture is only read.
Result<std::string> recognize_text(const RasterImage& image);

// recognize_text, then the text alone on the clipboard as CF_UNICODETEXT, and the
// line "ocr: {} chars copied" (UTF-8 bytes) on standard error. On a failure the
// clipboard is left as it was (unless the store itself failed, after emptying it)
// and nothing is printed.
Status copy_image_text(const RasterImage& image);

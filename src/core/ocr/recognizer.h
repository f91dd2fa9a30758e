#pragma once
// recognize_text's steps over a recogniser behind an interface: the Windows
// Runtime's (ocr_win.cpp) on Windows, fakes in tests.
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/error.h"
#include "core/base/raster.h"

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // An engine for the user's profile languages; false when there is none.
    virtual Result<bool> create_engine() = 0;
    // The largest side the engine accepts; nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> max_image_dimension() = 0;
    // Hands the picture's RGBA bytes to the engine and starts recognising them.
    virtual Status start(const RasterImage& image) = 0;
    // Blocks, without a time limit, until recognition has ended; the error of an
    // operation that ended in failure, with the operation's own error code.
    virtual Status wait() = 0;
    // The number of recognised lines, then each line's text by index.
    virtual Result<std::uint32_t> line_count() = 0;
    virtual Result<std::u16string> line_text(std::uint32_t index) = 0;
};

// "create OCR engine" over a failure or a missing engine; "recognize" over a failed
// operation; every other step's error as it comes. The picture is scaled down to
// the engine's limit first (only the working copy).
Result<std::string> recognize_text_with(const RasterImage& image, TextRecognizer& recognizer);

#pragma once
// recognize_text's steps over a recogniser behind an interface: the Windows
// Runtime's (ocr_win.cpp) on Windows, fakes in tests.
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/ocr/text.h"

// One recognised line: its text and the union of its words' boxes, in the pixels
// of the picture last started.
struct RecognizedLine {
    std::u16string text;
    std::optional<OcrBox> box;
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // An engine for the user's profile languages; false when there is none.
    virtual Result<bool> create_engine() = 0;
    // The largest side the engine accepts; nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> max_image_dimension() = 0;
    // Hands the picture's RGBA bytes to the engine and starts recognising them.
    // Called once per band; each call forgets the previous result.
    virtual Status start(const RasterImage& image) = 0;
    // Blocks, without a time limit, until recognition has ended; the error of an
    // operation that ended in failure, with the operation's own error code.
    virtual Status wait() = 0;
    // The number of recognised lines, then each line by index, in the engine's order.
    virtual Result<std::uint32_t> line_count() = 0;
    virtual Result<RecognizedLine> line(std::uint32_t index) = 0;
};

// "create OCR engine" over a failure or a missing engine; "recognize" over a failed
// operation; every other step's error as it comes. A picture wider than the
// engine's limit is scaled to it first (only the working copy); one still taller
// is read band by band, each line kept by one band, in band order.
Result<std::string> recognize_text_with(const RasterImage& image, TextRecognizer& recognizer);

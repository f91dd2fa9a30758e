#include "core/ocr/recognizer.h"

#include "core/ocr/text.h"

Result<std::string> recognize_text_with(const RasterImage& image, TextRecognizer& recognizer) {
    constexpr std::string_view engine_context = "create OCR engine";
    Result<bool> engine = recognizer.create_engine();
    if (!engine) return fail(std::move(engine).error().context(engine_context));
    if (!*engine)
        return fail(make_error(std::string(engine_context),
                               make_error("no recognition engine for the user's profile languages")));

    const std::optional<RasterImage> scaled = ocr_scaled_image(image, recognizer.max_image_dimension());
    if (Status started = recognizer.start(scaled ? *scaled : image); !started) return fail(started.error());
    if (Status done = recognizer.wait(); !done) return fail(std::move(done).error().context("recognize"));

    // The count is read first: a line that cannot be read below it is a failure,
    // never the end of the list.
    Result<std::uint32_t> count = recognizer.line_count();
    if (!count) return fail(count.error());
    OcrText text;
    for (std::uint32_t i = 0; i < *count; ++i) {
        Result<std::u16string> line = recognizer.line_text(i);
        if (!line) return fail(line.error());
        text.add_line(*line);
    }
    return std::move(text).finish();
}

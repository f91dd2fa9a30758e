/*
 * Drives a TextRecognizer through one whole read. It creates the engine, fits the picture to the
 * engine's limit, then for each band starts, waits and collects the lines that band keeps into an
 * OcrText. finish() gives the joined text or the no-text error. The first step that fails ends the
 * read with its error.
 */
#include "core/ocr/recognizer.h"

#include <cstring>

namespace {

// Rows [top, top + height) of a picture, as a picture of their own.
RasterImage band_rows(const RasterImage& image, std::uint32_t top, std::uint32_t height) {
    RasterImage band = blank_raster(image.width, height);
    // Copies band.pixels.size() bytes starting at row top, so the band's rows come out in order
    // from that row; a zero-sized band copies nothing.
    if (!band.pixels.empty()) std::memcpy(band.pixels.data(), image.row(top), band.pixels.size());
    return band;
}

}  // namespace

Result<std::string> recognize_text_with(const RasterImage& image, TextRecognizer& recognizer) {
    constexpr std::string_view engine_context = "create OCR engine";
    Result<bool> engine = recognizer.create_engine();
    // A failure and a missing engine (false) both end up under the same "create OCR engine"
    // context.
    if (!engine) return fail(std::move(engine).error().context(engine_context));
    if (!*engine)
        return fail(make_error(std::string(engine_context),
                               make_error("no recognition engine for the user's profile languages")));

    const std::optional<std::uint32_t> limit = recognizer.max_image_dimension();
    const OcrReadPlan plan = ocr_read_plan(image.width, image.height, limit);
    // nullopt means the width already fits, so working refers to the caller's picture and no copy
    // is made.
    const std::optional<RasterImage> scaled = ocr_scaled_image(image, limit);
    const RasterImage& working = scaled ? *scaled : image;

    OcrText text;
    for (const OcrBand& band : plan.bands) {
        std::optional<RasterImage> rows;
        // Only a band shorter than the working picture is copied out. For example, a 1000×800
        // picture under a 2600 limit has one band of 800 rows and is read straight from working.
        if (band.height != working.height) rows = band_rows(working, band.top, band.height);
        if (Status started = recognizer.start(rows ? *rows : working); !started) return fail(started.error());
        if (Status done = recognizer.wait(); !done) return fail(std::move(done).error().context("recognize"));

        // The count is read first: a line that cannot be read below it is a
        // failure, never the end of the list.
        Result<std::uint32_t> count = recognizer.line_count();
        if (!count) return fail(count.error());
        for (std::uint32_t i = 0; i < *count; ++i) {
            Result<RecognizedLine> line = recognizer.line(i);
            if (!line) return fail(line.error());
            // The box is in the band's own pixels, which ocr_band_keeps shifts by band.top; a line
            // without a box is always kept.
            if (ocr_band_keeps(band, line->box)) text.add_line(line->text);
        }
    }
    return std::move(text).finish();
}

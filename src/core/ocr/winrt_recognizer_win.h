#pragma once
// The Windows Runtime's recogniser behind TextRecognizer (_win.cpp only):
// OcrEngine for the user's profile languages, the RGBA bytes through a
// DataWriter's buffer into a SoftwareBitmap (Rgba8), RecognizeAsync waited on
// through an agile completion handler, and the result's lines with their words'
// boxes.
#include "core/ocr/ocr_hooks_win.h"
#include "core/ocr/recognizer.h"
#include "platform/com_ptr.h"
#include "platform/winrt_ocr.h"

class OcrCompletion;

class WinRtRecognizer final : public TextRecognizer {
public:
    explicit WinRtRecognizer(const OcrHooks& hooks);
    ~WinRtRecognizer() override;

    Result<bool> create_engine() override;
    std::optional<std::uint32_t> max_image_dimension() override;
    Status start(const RasterImage& image) override;
    Status wait() override;
    Result<std::uint32_t> line_count() override;
    Result<RecognizedLine> line(std::uint32_t index) override;

private:
    const OcrHooks& hooks_;
    ComPtr<wrt::IOcrEngineStatics> statics_;
    ComPtr<wrt::IOcrEngine> engine_;
    ComPtr<wrt::IOcrOperation> operation_;
    ComPtr<OcrCompletion> completion_;
    ComPtr<wrt::IOcrResult> result_;
    ComPtr<wrt::IOcrLineList> lines_;
};

// recognize_text over these hooks.
Result<std::string> recognize_text(const RasterImage& image, const OcrHooks& hooks);
// copy_image_text over these hooks.
Status copy_image_text(const RasterImage& image, const OcrHooks& hooks);

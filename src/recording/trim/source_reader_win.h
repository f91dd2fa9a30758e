#pragma once
// The Media Foundation source reader set up for probing and trimming (_win.cpp
// only), and the one way both read a decoded frame out of a sample.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com_ptr.h"
#include "recording/record/media_foundation_win.h"
#include "recording/trim/frame_rows.h"

struct OpenedReader {
    ComPtr<IMFSourceReader> reader;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bytes a row; negative for a bottom-up RGB32 frame.
    std::int32_t stride = 0;
    // RGB32 as asked, or NV12 where the reader cannot convert (Wine).
    FrameFormat format = FrameFormat::Rgb32;
};

// Opens path with video decoded to RGB32 (NV12 when the reader refuses RGB32 with
// MF_E_TOPO_CODEC_NOT_FOUND) and, with_audio, audio to 16-bit PCM (refused audio is
// no error). Errors: "reader attributes", "open reader", "set video decode type",
// and the platform's own for the rest.
Result<OpenedReader> open_source_reader(const MediaFoundationApi& api, const std::u16string& path, bool with_audio);

// The sample's frame as out_width × out_height × 4 bytes, blue, green, red, top-down
// (see copy_frame_rows): contiguous buffer, lock, copy, unlock. A buffer shorter
// than the frame is refused with "short frame buffer".
Result<std::vector<std::uint8_t>> read_frame(IMFSample* sample, const OpenedReader& reader,
                                             std::uint32_t out_width, std::uint32_t out_height);

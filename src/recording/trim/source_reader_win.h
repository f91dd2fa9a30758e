#pragma once
// The Media Foundation source reader set up for probing and trimming (_win.cpp
// only), and the one way both read a decoded frame out of a sample.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com_ptr.h"
#include "recording/mp4/media_foundation_win.h"
#include "recording/trim/frame_rows.h"

struct OpenedReader {
    ComPtr<IMFSourceReader> reader;
    // The picture's size at open: the thumbnails' aspect and the trimmed copy's size.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The current decoded type (RGB32 as asked, or NV12 where the reader cannot
    // convert), read again whenever the reader says it changed.
    DecodedVideoType video;
};

// Opens path with video decoded to RGB32 (NV12 when the reader refuses RGB32 with
// MF_E_TOPO_CODEC_NOT_FOUND) and, with_audio, audio to 16-bit PCM (refused audio is
// no error). Errors: "reader attributes", "open reader", "set video decode type",
// and the platform's own for the rest.
Result<OpenedReader> open_source_reader(const MediaFoundationApi& api, const std::u16string& path, bool with_audio);

// Reads the first video stream's current type again: frame size, default stride and
// minimum display aperture. For a read whose flags carry
// MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED, before its sample is read.
Status refresh_video_type(OpenedReader& reader);

// The sample's picture as out_width × out_height × 4 bytes, blue, green, red,
// top-down (see copy_frame_rows). The buffer's own pitch where it is a 2-D buffer
// that gives its bounds (IMF2DBuffer2::Lock2DSize), else the contiguous buffer's
// (IMFMediaBuffer::Lock, see contiguous_pitch). A frame that does not lie inside the
// locked buffer is refused with "short frame buffer".
Result<std::vector<std::uint8_t>> read_frame(IMFSample* sample, const OpenedReader& reader, std::uint32_t out_width,
                                             std::uint32_t out_height);

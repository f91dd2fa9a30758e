#include "core/output/png_band.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <thread>

#include "core/base/pool.h"

#include "core/output/png_filter.h"

namespace {

// Raw (filtered) bytes per band. Bands restart the deflate dictionary, so they must
// be large enough to cost little in size, and many enough to keep every core busy.
constexpr std::size_t band_target_bytes = std::size_t(1) << 19;

int zlib_level(PngCompression compression) { return compression == PngCompression::Fast ? 1 : 6; }

// The zlib stream header: deflate with a 32 KiB window; FLEVEL names the level.
std::array<std::uint8_t, 2> zlib_header(PngCompression compression) {
    const std::uint8_t cmf = 0x78;
    std::uint8_t flg = compression == PngCompression::Fast ? 0x00 : 0x80;
    flg = std::uint8_t(flg + (31 - (cmf * 256 + flg) % 31) % 31);
    return {cmf, flg};
}

// Filters the band's rows and deflates them as one raw-deflate segment: a full
// flush ends every band but the last, which ends the stream.
void encode_band(PngBand& band, std::span<const std::uint8_t> rgba, std::uint32_t width, bool last,
                 PngCompression compression, const std::uint8_t* zero_row) {
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> filtered((stride + 1) * band.rows);
    for (std::uint32_t i = 0; i < band.rows; ++i) {
        const std::size_t y = std::size_t(band.first_row) + i;
        const std::uint8_t* row = rgba.data() + y * stride;
        const std::uint8_t* above = y == 0 ? zero_row : row - stride;
        filter_row_adaptive(row, above, stride, filtered.data() + i * (stride + 1));
    }
    band.raw_size = filtered.size();
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t at = 0; at < filtered.size();) {
        const uInt piece = uInt(std::min<std::size_t>(filtered.size() - at, std::size_t(1) << 30));
        adler = adler32(adler, filtered.data() + at, piece);
        at += piece;
    }
    band.adler = std::uint32_t(adler);

    z_stream stream{};
    if (deflateInit2(&stream, zlib_level(compression), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        band.failed = true;
        return;
    }
    std::size_t header = 0;
    if (band.first_row == 0) {
        const auto h = zlib_header(compression);
        band.payload.assign(h.begin(), h.end());
        header = 2;
    }
    band.payload.resize(header + deflateBound(&stream, uLong(filtered.size())) + 64);
    stream.next_in = filtered.data();
    std::size_t in_left = filtered.size();
    std::size_t out_at = header;
    const int flush_mode = last ? Z_FINISH : Z_FULL_FLUSH;
    for (;;) {
        const uInt in_piece = uInt(std::min<std::size_t>(in_left, std::size_t(1) << 30));
        stream.avail_in = in_piece;
        if (out_at == band.payload.size()) band.payload.resize(band.payload.size() * 2);
        const uInt out_piece = uInt(std::min<std::size_t>(band.payload.size() - out_at, std::size_t(1) << 30));
        stream.next_out = band.payload.data() + out_at;
        stream.avail_out = out_piece;
        const bool final_input = in_piece == in_left;
        const int result = deflate(&stream, final_input ? flush_mode : Z_NO_FLUSH);
        in_left -= in_piece - stream.avail_in;
        out_at += out_piece - stream.avail_out;
        if (result == Z_STREAM_ERROR) {
            band.failed = true;
            break;
        }
        if (last && result == Z_STREAM_END) break;
        // A flush is complete once deflate left output space unused.
        if (!last && final_input && in_left == 0 && stream.avail_out != 0) break;
    }
    deflateEnd(&stream);
    band.payload.resize(out_at);
    band.crc_valid = band.payload.size() <= png_chunk_limit;
    if (band.crc_valid) band.crc = png_chunk_crc("IDAT", band.payload.data(), band.payload.size());
}

}  // namespace

std::vector<PngBand> plan_png_bands(std::uint32_t width, std::uint32_t height) {
    const std::size_t stride = std::size_t(width) * 4;
    const std::uint32_t rows_per_band =
        std::uint32_t(std::clamp<std::size_t>(band_target_bytes / (stride + 1), 1, height));
    std::vector<PngBand> bands((height + std::size_t(rows_per_band) - 1) / rows_per_band);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i].first_row = std::uint32_t(i * rows_per_band);
        bands[i].rows = std::min(rows_per_band, height - bands[i].first_row);
    }
    return bands;
}

void encode_png_bands(std::vector<PngBand>& bands, std::span<const std::uint8_t> rgba, std::uint32_t width,
                      PngCompression compression) {
    const std::vector<std::uint8_t> zero_row(std::size_t(width) * 4, 0);
    // On the calling thread and the program's pool, one band at a time each.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    run_on_pool(bands.size(), cores - 1, [&](std::size_t i) {
        encode_band(bands[i], rgba, width, i + 1 == bands.size(), compression, zero_row.data());
    });
}

std::uint32_t png_chunk_crc(const char* type, const std::uint8_t* data, std::size_t size) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // zlib's length argument is 32-bit; feed long payloads in pieces.
    while (size > 0) {
        const uInt piece = uInt(std::min<std::size_t>(size, std::size_t(1) << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return std::uint32_t(crc);
}

/*
 * Generates the application icon. A synthetic window canvas is composed on a fixed blob matte,
 * then resampled to each size in icon_sizes. Each size gets rounded corners, is PNG-encoded and is
 * packed into an ICO container. write_icon_files drives these steps through an IconFolder, so file
 * access is replaceable. icon-256.png is written inside the size loop, and the ICO only after
 * every size has encoded.
 */
#include "shell/icon/icon.h"

#include <algorithm>

#include "core/base/diag.h"
#include "core/base/resample.h"
#include "core/compose/compose.h"
#include "core/output/png.h"

namespace {

// Clamping before the conversion makes out-of-range values saturate instead of wrapping; fractions
// are truncated.
std::uint8_t to_byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 255.0f)); }

// Little-endian, as the ICO header fields are stored.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

RasterImage icon_canvas() {
    RasterImage canvas = blank_raster(640, 420);
    for (std::uint32_t y = 0; y < canvas.height; ++y) {
        std::uint8_t* p = canvas.row(y);
        for (std::uint32_t x = 0; x < canvas.width; ++x, p += 4) {
            // v falls linearly from 251 at the top-left to about 237 at the bottom-right; the +1
            // and +4 offsets tint the three channels, giving 251, 252 and 255 at the origin.
            float v = ((float(x) / 640.0f + float(y) / 420.0f) * -0.5f) * 14.0f + 251.0f;
            p[0] = to_byte(v);
            p[1] = to_byte(v + 1.0f);
            p[2] = to_byte(v + 4.0f);
            p[3] = 255;
        }
    }
    return canvas;
}

MatteStyle icon_style() {
    MatteFill::Blobs blobs;
    blobs.base = {0.10f, 0.08f, 0.24f};
    blobs.blobs = {
        {0.10f, 0.12f, 0.62f, 0.44f, 0.32f, 0.92f},
        {0.90f, 0.18f, 0.55f, 0.10f, 0.62f, 0.58f},
        {0.55f, 1.00f, 0.60f, 0.66f, 0.22f, 0.48f},
    };
    return MatteStyle{MatteFill{std::move(blobs)}, "Aurora"};
}

Result<RasterImage> icon_picture() {
    // Padding 0.17, aspect mode 1 (a square), export scale 2.
    return compose_matte(icon_canvas(), icon_style(), 0.17f, 1, 2);
}

void round_icon_corners(RasterImage& image) {
    const std::uint32_t n = image.width;
    // For the 256-pixel size the radius is 51.2 pixels.
    const float radius = float(n) * 0.2f;
    for (std::uint32_t j = 0; j < image.height; ++j) {
        std::uint8_t* p = image.row(j);
        for (std::uint32_t i = 0; i < image.width; ++i, p += 4) {
            // The width is passed for both sides because every image here is square.
            float m = rounded_rect_coverage(n, n, radius, i, j);
            p[3] = to_byte(float(p[3]) * m);
        }
    }
}

std::vector<std::uint8_t> ico_file_bytes(const std::vector<IconEntry>& entries) {
    std::vector<std::uint8_t> out;
    put_u16(out, 0);  // reserved
    put_u16(out, 1);  // type: icon
    put_u16(out, std::uint32_t(entries.size()));
    // The header is 6 bytes plus 16 per directory entry, so with 7 entries the first PNG starts at
    // byte 118.
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (const IconEntry& e : entries) {
        // The byte fields cannot hold 256, so 0 stands for 256 in the ICO format.
        const std::uint8_t side = e.size >= 256 ? 0 : std::uint8_t(e.size);
        out.push_back(side);  // width
        out.push_back(side);  // height
        out.push_back(0);     // colour count
        out.push_back(0);     // reserved
        put_u16(out, 1);      // planes
        put_u16(out, 32);     // bits per pixel
        put_u32(out, std::uint32_t(e.png.size()));
        put_u32(out, offset);
        // Offsets accumulate, so each entry points just past the PNGs before it.
        offset += std::uint32_t(e.png.size());
    }
    // The PNG streams follow in the same order as the directory entries.
    for (const IconEntry& e : entries) out.insert(out.end(), e.png.begin(), e.png.end());
    return out;
}

Status write_icon_files(const IconFolder& folder) {
    // The folder is created first; if that fails, nothing is rendered.
    if (Status made = folder.create(); !made) return made;
    Result<RasterImage> picture = icon_picture();
    if (!picture) return fail(std::move(picture).error());

    std::vector<IconEntry> entries;
    for (std::uint32_t n : icon_sizes) {
        // Every size is resampled from the full picture, not from the previous size.
        RasterImage image = resize_image(*picture, n, n, ResampleFilter::Lanczos3);
        round_icon_corners(image);
        // Only the 256 size is also encoded at default compression, for the standalone file.
        if (n == 256) {
            auto png = encode_png(image, PngCompression::Default);
            if (!png) return fail(std::move(png).error());
            if (Status written = folder.write(u"icon-256.png", *png); !written) return written;
        }
        auto png = encode_png(image, PngCompression::Fast);
        if (!png) return fail(std::move(png).error());
        entries.push_back({n, std::move(*png)});
    }

    // The ICO is written only after every size has encoded.
    if (Status written = folder.write(u"zandroval.ico", ico_file_bytes(entries)); !written) return written;
    eprintln("icon: {} + icon-256.png ({} sizes)", folder.shown_path(u"zandroval.ico"), entries.size());
    return {};
}

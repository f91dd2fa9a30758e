#pragma once
// A synthetic scrolling target for the scroll tests and benchmarks: a tall page of
// pseudo-random rows (every pixel varies across x) seen through a viewport, with a
// static header above and footer below it. Each wheel input scrolls the content
// by three notches of rows_per_notch rows, stopping at the page's end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/base/raster.h"

struct FakePage {
    std::uint32_t width = 64;
    std::uint32_t header = 0;
    std::uint32_t footer = 0;
    // Rows of content visible between header and footer.
    std::uint32_t viewport = 200;
    RasterImage content;
    RasterImage chrome;  // header rows, then footer rows
    std::uint32_t rows_per_notch = 10;
    std::uint32_t offset = 0;

    FakePage(std::uint32_t width, std::uint32_t content_rows, std::uint32_t viewport, std::uint32_t header,
             std::uint32_t footer, std::uint32_t rows_per_notch, unsigned seed = 7)
        : width(width), header(header), footer(footer), viewport(viewport), rows_per_notch(rows_per_notch) {
        content = random_rows(width, content_rows, seed);
        chrome = random_rows(width, header + footer, seed + 1);
    }

    static RasterImage random_rows(std::uint32_t width, std::uint32_t rows, unsigned seed) {
        RasterImage image = blank_raster(width, rows);
        std::mt19937 rng(seed);
        for (std::size_t k = 0; k < image.pixels.size(); ++k)
            image.pixels[k] = k % 4 == 3 ? 255 : std::uint8_t(rng() & 0xFF);
        return image;
    }

    // Copies rows from one picture into another (nothing for no rows).
    static void copy_rows(RasterImage& to, std::uint32_t to_row, const RasterImage& from, std::uint32_t from_row,
                          std::uint32_t rows) {
        if (rows > 0) std::memcpy(to.row(to_row), from.row(from_row), rows * to.stride());
    }

    std::uint32_t frame_height() const { return header + viewport + footer; }
    std::uint32_t last_offset() const { return content.height > viewport ? content.height - viewport : 0; }
    void wheel() { offset = std::min(offset + 3 * rows_per_notch, last_offset()); }

    // What the target shows now.
    RasterImage frame() const { return frame_at(offset); }
    RasterImage frame_at(std::uint32_t at) const {
        RasterImage image = blank_raster(width, frame_height());
        copy_rows(image, 0, chrome, 0, header);
        copy_rows(image, header, content, at, std::min(viewport, content.height - at));
        copy_rows(image, header + viewport, chrome, header, footer);
        return image;
    }

    // The whole page as a complete capture shows it: header, all content, footer.
    RasterImage whole() const {
        RasterImage image = blank_raster(width, header + content.height + footer);
        copy_rows(image, 0, chrome, 0, header);
        copy_rows(image, header, content, 0, content.height);
        copy_rows(image, header + content.height, chrome, header, footer);
        return image;
    }
};

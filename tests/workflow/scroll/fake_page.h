#pragma once
// A synthetic scrolling target for the scroll tests and benchmarks: a tall page of
// pseudo-random rows (every pixel varies across x) seen through a viewport, with a
// static header above and footer below it. Each wheel notch scrolls the content
// by rows_per_notch rows (from a chosen wheel input on, by grown_rows_per_notch),
// stopping at the page's top and end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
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
    // From this wheel input on (counted from 0), a notch scrolls grown_rows_per_notch rows.
    std::optional<std::size_t> grows_at_wheel;
    std::uint32_t grown_rows_per_notch = 0;
    std::size_t wheels = 0;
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
    // Notches toward the user scroll down, negative ones back up.
    void wheel(std::int32_t notches) {
        const bool grown = grows_at_wheel && wheels >= *grows_at_wheel;
        ++wheels;
        const std::int64_t to =
            std::int64_t(offset) + std::int64_t(notches) * (grown ? grown_rows_per_notch : rows_per_notch);
        offset = std::uint32_t(std::clamp<std::int64_t>(to, 0, last_offset()));
    }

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

/*
 * Makes pictures only in the packed RGBA layout: blank_raster sizes the buffer itself,
 * raster_from_pixels checks the caller's.
 */
#include "core/base/raster.h"

RasterImage blank_raster(std::uint32_t width, std::uint32_t height) {
    RasterImage image;
    image.width = width;
    image.height = height;
    // Computed in size_t so that width * height * 4 does not wrap at 32 bits.
    image.pixels.assign(std::size_t(width) * height * 4, 0);
    return image;
}

Result<RasterImage> raster_from_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    if (pixels.size() != std::size_t(width) * height * 4) return fail("assemble image");
    RasterImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

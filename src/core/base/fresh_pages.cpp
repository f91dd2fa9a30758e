#include "core/base/fresh_pages.h"

#include "core/base/bands.h"

void resize_faulting_in_parallel(std::vector<std::uint8_t>& pixels, std::size_t bytes) {
    if (pixels.size() < bytes) {
        // The bytes touched lie in the vector's capacity (objects of a trivial type,
        // made by the allocation), and resize writes every one of them afterwards.
        const std::size_t from = pixels.size();
        pixels.reserve(bytes);
        constexpr std::size_t page = 4096;
        std::uint8_t* base = pixels.data();
        const std::size_t pages = (bytes - from + page - 1) / page;
        for_each_band(pages, page / 4, [&](std::size_t p0, std::size_t p1) {
            for (std::size_t p = p0; p < p1; ++p) base[from + p * page] = 0;
        });
    }
    pixels.resize(bytes);
}

// Exact palettes through a small hash of the colours seen, and learnt palettes
// through a nearest-entry search over the entries sorted by green, with a cache of
// recent answers, since screen content repeats colours far more often than not.
#include "recording/record/gif_palette.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

std::uint32_t key_of(const std::uint8_t* p) { return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]; }

std::uint32_t hash_of(std::uint32_t key) { return key * 2654435761u; }

// The exact palette, or nothing when there are more than 256 colours.
std::optional<IndexedImage> exact_colors(std::span<const std::uint8_t> rgba) {
    constexpr std::uint32_t slots = 1024;  // a quarter full at most
    std::array<std::uint32_t, slots> keys;  // colour + 1; 0 is empty
    std::array<std::uint8_t, slots> values;
    keys.fill(0);
    IndexedImage image;
    const std::size_t pixels = rgba.size() / 4;
    image.indices.resize(pixels);
    std::uint32_t last_key = 0xFFFFFFFF;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t key = key_of(&rgba[i * 4]);
        if (key != last_key) {
            std::uint32_t slot = hash_of(key) >> 22;
            while (keys[slot] != 0 && keys[slot] != key + 1) slot = (slot + 1) & (slots - 1);
            if (keys[slot] == 0) {
                if (image.palette.size() == 256) return std::nullopt;
                keys[slot] = key + 1;
                values[slot] = std::uint8_t(image.palette.size());
                image.palette.push_back({std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)});
            }
            last_key = key;
            last_index = values[slot];
        }
        image.indices[i] = last_index;
    }
    if (image.palette.empty()) image.palette.push_back({0, 0, 0});
    return image;
}

int squared(int v) { return v * v; }

// Exact nearest-entry search: entries sorted by green, searched outward from the
// query's green until the green difference alone exceeds the best distance.
class NearestSearch {
public:
    explicit NearestSearch(std::span<const PaletteColor> palette) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            entries_.push_back({palette[i][0], palette[i][1], palette[i][2], std::uint8_t(i)});
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.g < b.g; });
        tags_.fill(0);
    }

    std::uint8_t find(std::uint32_t key) {
        const std::uint32_t slot = hash_of(key) >> (32 - cache_bits);
        if (tags_[slot] == key + 1) return cached_[slot];
        const std::uint8_t index = search(int(key >> 16), int(key >> 8 & 0xFF), int(key & 0xFF));
        tags_[slot] = key + 1;
        cached_[slot] = index;
        return index;
    }

private:
    struct Entry {
        std::uint8_t r, g, b, index;
    };
    static constexpr int cache_bits = 14;

    std::uint8_t search(int r, int g, int b) const {
        const auto start = std::lower_bound(entries_.begin(), entries_.end(), g,
                                            [](const Entry& e, int value) { return e.g < value; });
        int best_d = 0x7FFFFFFF;
        int best = 256;
        auto consider = [&](const Entry& e) {
            const int d = squared(e.r - r) + squared(e.g - g) + squared(e.b - b);
            if (d < best_d || (d == best_d && e.index < best)) best_d = d, best = e.index;
        };
        for (auto it = start; it != entries_.end() && squared(it->g - g) <= best_d; ++it) consider(*it);
        for (auto it = start; it != entries_.begin();) {
            --it;
            if (squared(it->g - g) > best_d) break;
            consider(*it);
        }
        return std::uint8_t(best);
    }

    std::vector<Entry> entries_;
    std::array<std::uint32_t, 1u << cache_bits> tags_;
    std::array<std::uint8_t, 1u << cache_bits> cached_{};
};

}  // namespace

IndexedImage index_colors(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor) {
    rgba = rgba.first(rgba.size() / 4 * 4);
    if (auto exact = exact_colors(rgba)) return std::move(*exact);
    IndexedImage image;
    image.palette = neuquant_palette(rgba, sample_factor);
    const std::size_t pixels = rgba.size() / 4;
    image.indices.resize(pixels);
    NearestSearch search(image.palette);
    std::uint32_t last_key = 0xFFFFFFFF;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t key = key_of(&rgba[i * 4]);
        if (key != last_key) last_key = key, last_index = search.find(key);
        image.indices[i] = last_index;
    }
    return image;
}

std::uint8_t nearest_entry(std::span<const PaletteColor> palette, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    NearestSearch search(palette);
    return search.find(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
}

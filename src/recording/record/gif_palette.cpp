// Exact palettes through a small hash of the colours seen, and learnt palettes
// through a nearest-entry search over per-cube candidate lists, with a cache of
// recent answers, since screen content repeats colours far more often than not.
#include "recording/record/gif_palette.h"

#include <algorithm>
#include <array>

namespace {

std::uint32_t key_of(const std::uint8_t* p) { return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]; }

std::uint32_t hash_of(std::uint32_t key) { return key * 2654435761u; }

// The exact palette into image; false when there are more than 256 colours.
bool exact_colors(std::span<const std::uint8_t> rgba, IndexedImage& image) {
    constexpr std::uint32_t slots = 1024;   // a quarter full at most
    std::array<std::uint32_t, slots> keys;  // colour + 1; 0 is empty
    std::array<std::uint8_t, slots> values;
    keys.fill(0);
    image.palette.clear();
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
                if (image.palette.size() == 256) return false;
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
    return true;
}

int squared(int v) { return v * v; }

// Exact nearest-entry search. Colour space is cut into cubes of 16 levels a side;
// each cube, the first time a pixel falls in it, gets the list of entries that can
// be nearest to some point inside it (those no farther at their closest than the
// best entry is at its farthest), ordered by that least distance.
class NearestSearch {
public:
    explicit NearestSearch(std::span<const PaletteColor> palette) : palette_(palette.begin(), palette.end()) {
        cell_start_.fill(-1);
        tags_.fill(0);
    }

    std::uint8_t find(std::uint32_t key) {
        const std::uint32_t slot = hash_of(key) >> (32 - cache_bits);
        if (tags_[slot] == key + 1) return cached_[slot];
        const int r = int(key >> 16), g = int(key >> 8 & 0xFF), b = int(key & 0xFF);
        const std::uint32_t cell =
            std::uint32_t(r >> cell_shift) << 8 | std::uint32_t(g >> cell_shift) << 4 | std::uint32_t(b >> cell_shift);
        if (cell_start_[cell] < 0) fill_cell(cell);
        const Candidate* candidate = &candidates_[std::size_t(cell_start_[cell])];
        const Candidate* end = candidate + cell_count_[cell];
        int best_d = 0x7FFFFFFF;
        std::uint8_t best = 0;
        // Nearest cells first: once an entry's least distance to the cell exceeds
        // the best found, no later one can win.
        for (; candidate != end && candidate->near <= best_d; ++candidate) {
            const PaletteColor& e = palette_[candidate->index];
            const int d = squared(e[0] - r) + squared(e[1] - g) + squared(e[2] - b);
            if (d < best_d || (d == best_d && candidate->index < best)) best_d = d, best = candidate->index;
        }
        tags_[slot] = key + 1;
        cached_[slot] = best;
        return best;
    }

private:
    struct Candidate {
        int near;  // least squared distance from the entry to the cell
        std::uint8_t index;
    };
    static constexpr int cache_bits = 14;
    static constexpr int cell_shift = 4;
    static constexpr int cell_side = 1 << cell_shift;

    void fill_cell(std::uint32_t cell) {
        const int lo[3] = {int(cell >> 8) * cell_side, int(cell >> 4 & 15) * cell_side, int(cell & 15) * cell_side};
        near_.resize(palette_.size());
        int bound = 0x7FFFFFFF;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            int near = 0, far = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = palette_[i][c], low = lo[c], high = lo[c] + cell_side - 1;
                near += squared(v < low ? low - v : v > high ? v - high : 0);
                far += squared(std::max(v - low, high - v));
            }
            near_[i] = near;
            bound = std::min(bound, far);
        }
        const std::size_t start = candidates_.size();
        cell_start_[cell] = int(start);
        for (std::size_t i = 0; i < palette_.size(); ++i)
            if (near_[i] <= bound) candidates_.push_back({near_[i], std::uint8_t(i)});
        std::sort(candidates_.begin() + std::ptrdiff_t(start), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) {
                      return a.near < b.near || (a.near == b.near && a.index < b.index);
                  });
        cell_count_[cell] = std::uint16_t(candidates_.size() - std::size_t(cell_start_[cell]));
    }

    std::vector<PaletteColor> palette_;
    std::vector<int> near_;
    std::vector<Candidate> candidates_;
    std::array<int, 4096> cell_start_;
    std::array<std::uint16_t, 4096> cell_count_{};
    std::array<std::uint32_t, 1u << cache_bits> tags_;
    std::array<std::uint8_t, 1u << cache_bits> cached_{};
};

}  // namespace

IndexedImage index_colors(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor) {
    IndexedImage image;
    index_colors(rgba, sample_factor, image);
    return image;
}

void index_colors(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor, IndexedImage& image) {
    rgba = rgba.first(rgba.size() / 4 * 4);
    if (exact_colors(rgba, image)) return;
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
}

std::uint8_t nearest_entry(std::span<const PaletteColor> palette, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    NearestSearch search(palette);
    return search.find(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
}

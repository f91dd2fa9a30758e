// GIF's LZW: the string table lives in an open-addressed hash from (prefix code,
// next index) to code, which is cheap to empty at every clear code.
#include "recording/record/lzw.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t max_codes = 4096;
// A power of two, twice the table's capacity, so probe runs stay short.
constexpr std::uint32_t hash_size = 8192;
constexpr std::uint32_t empty_key = 0xFFFFFFFF;

// Packs codes least significant bit first into 255-byte sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(std::uint32_t code, std::uint32_t width) {
        bits_ |= std::uint64_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            byte(std::uint8_t(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    void finish() {
        if (count_ > 0) byte(std::uint8_t(bits_));
        bits_ = 0;
        count_ = 0;
        flush_block();
        out_.push_back(0);  // block terminator
    }

private:
    void byte(std::uint8_t value) {
        block_[block_size_++] = value;
        if (block_size_ == 255) flush_block();
    }
    void flush_block() {
        if (block_size_ == 0) return;
        out_.push_back(std::uint8_t(block_size_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + block_size_);
        block_size_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
    std::array<std::uint8_t, 255> block_{};
    std::uint32_t block_size_ = 0;
};

}  // namespace

void lzw_encode(std::span<const std::uint8_t> indices, std::uint8_t min_code_size, std::vector<std::uint8_t>& out) {
    out.push_back(min_code_size);
    CodeWriter writer(out);
    const std::uint32_t clear = 1u << min_code_size;
    const std::uint32_t end = clear + 1;
    std::uint32_t width = min_code_size + 1u;
    std::uint32_t next = clear + 2;
    // Kept per thread: frames are encoded on several threads, one after another on
    // each, and a fresh table for each frame costs more than emptying this one.
    thread_local std::vector<std::uint32_t> keys(hash_size);
    thread_local std::vector<std::uint16_t> codes(hash_size);
    std::fill(keys.begin(), keys.end(), empty_key);

    writer.put(clear, width);
    if (!indices.empty()) {
        std::uint32_t prefix = indices[0];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const std::uint32_t k = indices[i];
            const std::uint32_t key = prefix << 8 | k;
            std::uint32_t slot = (key * 2654435761u) >> 19;  // the top 13 bits
            bool found = false;
            while (keys[slot] != empty_key) {
                if (keys[slot] == key) {
                    prefix = codes[slot];
                    found = true;
                    break;
                }
                slot = (slot + 1) & (hash_size - 1);
            }
            if (found) continue;
            writer.put(prefix, width);
            keys[slot] = key;
            codes[slot] = std::uint16_t(next);
            ++next;
            // The decoder adds each entry one code later than we do, so it widens
            // its codes when our next free code passes its width.
            if (next > (1u << width) && width < 12) ++width;
            if (next == max_codes) {
                writer.put(clear, width);
                std::fill(keys.begin(), keys.end(), empty_key);
                width = min_code_size + 1u;
                next = clear + 2;
            }
            prefix = k;
        }
        writer.put(prefix, width);
        // The decoder has added the entry of that last code by now, and widens
        // when the table reached the width exactly.
        if (next == (1u << width) && width < 12) ++width;
    }
    writer.put(end, width);
    writer.finish();
}

/*
 * Parses a GIF byte stream into DecodedGif and refuses malformed input with a reason. decode_gif
 * moves a Reader cursor over the bytes: first the header and optional global table, then a loop
 * over blocks until the trailer. A graphic control extension is held in a pending image until the
 * next image descriptor takes it. Each image's sub-blocks are joined and passed to lzw_decode,
 * whose own failure text takes precedence over decode_gif's. gif_image_rgba then maps a decoded
 * image's indices through its colour table.
 */
#pragma once
// A strict GIF89a reader for the tests and the fuzz target: it keeps every block it
// meets as read, decodes each image's LZW data to palette indices, and refuses
// anything malformed (a code beyond the table, a wrong pixel count, data after the
// trailer) with a reason.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct DecodedGifImage {
    // The graphic control extension before the image, when there was one.
    bool has_control = false;
    std::uint8_t control_flags = 0;
    std::uint16_t delay = 0;
    std::uint8_t transparent_index = 0;

    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    // Bit 0x80 means a local table follows the descriptor, and the low three bits give its size,
    // as read_table uses them.
    std::uint8_t flags = 0;
    std::vector<std::array<std::uint8_t, 3>> local_table;  // empty without one
    std::uint8_t min_code_size = 0;
    std::vector<std::uint8_t> indices;  // width * height, rows top-down
};

struct DecodedGif {
    std::string version;  // "GIF89a"
    std::uint16_t width = 0, height = 0;
    // As for images, bit 0x80 marks a global table and the low three bits give its size.
    std::uint8_t flags = 0, background = 0, aspect = 0;
    std::vector<std::array<std::uint8_t, 3>> global_table;
    // Application extensions: the 11-byte identifier, then their sub-blocks' bytes.
    std::vector<std::vector<std::uint8_t>> applications;
    // The order of the blocks: 'A' application, 'C' control, 'I' image, 'T' trailer.
    std::string layout;
    std::vector<DecodedGifImage> images;
};

namespace gif_decoder_detail {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Bytes left after the cursor. Every read below is preceded by a has() check that covers it,
    // which keeps pos_ within the span.
    bool has(std::size_t n) const { return bytes_.size() - pos_ >= n; }
    std::uint8_t u8() { return bytes_[pos_++]; }
    std::uint16_t u16() {
        // Little-endian: bytes 0x34 then 0x12 give 0x1234.
        const std::uint16_t v = std::uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    bool at_end() const { return pos_ == bytes_.size(); }
    // The bytes of a run of sub-blocks up to its terminator.
    bool sub_blocks(std::vector<std::uint8_t>& out) {
        // Each sub-block is a size byte followed by that many bytes, and a zero size ends the run.
        // Bytes are appended to out, which is not cleared first.
        for (;;) {
            if (!has(1)) return false;
            const std::uint8_t size = u8();
            if (size == 0) return true;
            if (!has(size)) return false;
            out.insert(out.end(), bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + size));
            pos_ += size;
        }
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

inline bool read_table(Reader& in, std::uint8_t flags, std::vector<std::array<std::uint8_t, 3>>& table) {
    // Two to the power of (low three bits + 1): low bits 0 give 2 entries, and 7 give 256 entries,
    // which is 768 bytes to check.
    const std::size_t entries = std::size_t(2) << (flags & 7);
    if (!in.has(entries * 3)) return false;
    table.resize(entries);
    for (auto& color : table) color = {in.u8(), in.u8(), in.u8()};
    return true;
}

// Standard GIF LZW: codes grow when the next free code reaches the width's limit,
// up to 12 bits; the table stops growing when full until a clear code.
inline bool lzw_decode(const std::vector<std::uint8_t>& data, std::uint8_t min_code_size, std::size_t expected,
                       std::vector<std::uint8_t>& out, std::string& why) {
    if (min_code_size < 2 || min_code_size > 8) return why = "minimum code size out of range", false;
    // With min_code_size 2, clear is 4 and end is 5, so the first free code is 6 and codes start 3
    // bits wide.
    const std::uint32_t clear = 1u << min_code_size, end = clear + 1;
    std::vector<std::uint16_t> prefix(4096);
    std::vector<std::uint8_t> suffix(4096), first(4096);
    // Codes below clear are literals: each stands for itself and is its own first byte.
    for (std::uint32_t i = 0; i < clear; ++i) suffix[i] = first[i] = std::uint8_t(i);
    std::uint32_t width = min_code_size + 1u, next = clear + 2;
    // -1 means no code has been read since the last clear, so the next code must be a literal and
    // adds no table entry.
    std::int32_t previous = -1;
    std::uint64_t bits = 0;
    std::uint32_t count = 0;
    std::size_t pos = 0;
    std::vector<std::uint8_t> stack;
    bool first_code = true;
    for (;;) {
        // Codes are packed least significant bit first, and bytes are shifted into bits until
        // width bits are available.
        while (count < width) {
            if (pos == data.size()) return why = "image data ends before the end code", false;
            bits |= std::uint64_t(data[pos++]) << count;
            count += 8;
        }
        const std::uint32_t code = std::uint32_t(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        if (first_code && code != clear) return why = "image data does not start with a clear code", false;
        first_code = false;
        if (code == clear) {
            width = min_code_size + 1u;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (previous < 0) {
            if (code >= clear) return why = "first code after a clear is not a literal", false;
            out.push_back(std::uint8_t(code));
            previous = std::int32_t(code);
            continue;
        }
        // next itself is allowed, because it names the entry this step is about to add. At 4096
        // the table is full and no such entry can exist.
        if (code > next || (code == next && next == 4096)) return why = "code beyond the table", false;
        // When code == next, the string is the previous string plus its own first byte. The chain
        // of previous is walked, and first[previous] is pushed first so it ends up last after the
        // reversal.
        const std::uint32_t walk = code == next ? std::uint32_t(previous) : code;
        stack.clear();
        if (code == next) stack.push_back(first[previous]);
        // Follows prefix links from the code down to a literal, collecting bytes last to first, so
        // stack.back() is then the string's first byte.
        for (std::uint32_t c = walk;; c = prefix[c]) {
            stack.push_back(suffix[c]);
            if (c < clear) break;
        }
        out.insert(out.end(), stack.rbegin(), stack.rend());
        if (next < 4096) {
            // The new entry is the previous string extended by the current string's first byte.
            prefix[next] = std::uint16_t(previous);
            suffix[next] = stack.back();
            first[next] = first[previous];
            ++next;
            // Width grows as soon as next reaches the limit. In the example above, adding entry 7
            // makes next 8, and codes become 4 bits wide. Width stays at 12 once it gets there.
            if (next == (1u << width) && width < 12) ++width;
        }
        previous = std::int32_t(code);
        // Checked after each code, so a stream with too many pixels stops as soon as it passes the
        // count.
        if (out.size() > expected) return why = "more pixels than the image holds", false;
    }
    if (out.size() != expected) return why = "fewer pixels than the image holds", false;
    // Whatever follows the end code in its last byte must be padding.
    if (pos != data.size()) return why = "bytes after the end code", false;
    return true;
}

}  // namespace gif_decoder_detail

inline std::optional<DecodedGif> decode_gif(std::span<const std::uint8_t> bytes, std::string* why_out = nullptr) {
    using namespace gif_decoder_detail;
    std::string why;
    // A reason that lzw_decode left in why wins over the caller's text, so "bad image data"
    // surfaces as, for example, "code beyond the table".
    auto refuse = [&](const char* text) -> std::optional<DecodedGif> {
        if (why_out) *why_out = why.empty() ? text : why;
        return std::nullopt;
    };
    Reader in(bytes);
    DecodedGif gif;
    // The 13 bytes cover the signature and the fixed fields read next, so those reads need no
    // further checks.
    if (!in.has(13)) return refuse("shorter than a header");
    for (int i = 0; i < 6; ++i) gif.version.push_back(char(in.u8()));
    // GIF87a is accepted as well as GIF89a.
    if (gif.version != "GIF89a" && gif.version != "GIF87a") return refuse("not a GIF signature");
    gif.width = in.u16();
    gif.height = in.u16();
    gif.flags = in.u8();
    gif.background = in.u8();
    gif.aspect = in.u8();
    if ((gif.flags & 0x80) && !read_table(in, gif.flags, gif.global_table)) return refuse("global table cut short");
    // Control fields from a graphic control extension wait here for the next image descriptor. A
    // second extension before that image overwrites the first.
    DecodedGifImage pending;
    for (;;) {
        if (!in.has(1)) return refuse("no trailer");
        const std::uint8_t introducer = in.u8();
        if (introducer == 0x3B) {
            gif.layout.push_back('T');
            break;
        }
        if (introducer == 0x21) {
            if (!in.has(1)) return refuse("extension cut short");
            const std::uint8_t label = in.u8();
            std::vector<std::uint8_t> data;
            if (label == 0xF9) {
                // The block is a size byte of 4, then flags, delay, transparent index and a zero
                // terminator, so all six bytes are checked at once.
                if (!in.has(6) || in.u8() != 4) return refuse("graphic control extension of the wrong size");
                pending.has_control = true;
                pending.control_flags = in.u8();
                pending.delay = in.u16();
                pending.transparent_index = in.u8();
                if (in.u8() != 0) return refuse("graphic control extension not terminated");
                gif.layout.push_back('C');
            } else if (label == 0xFF) {
                // The identifier block must be 11 bytes. Its bytes and the bytes of the following
                // sub-blocks go into one entry.
                if (!in.has(1) || in.u8() != 11 || !in.has(11))
                    return refuse("application extension of the wrong size");
                for (int i = 0; i < 11; ++i) data.push_back(in.u8());
                if (!in.sub_blocks(data)) return refuse("application extension cut short");
                gif.applications.push_back(std::move(data));
                gif.layout.push_back('A');
            } else if (!in.sub_blocks(data)) {
                return refuse("extension cut short");
            }
            continue;
        }
        if (introducer != 0x2C) return refuse("unknown block");
        if (!in.has(9)) return refuse("image descriptor cut short");
        // The image takes the pending control fields, and pending is reset so they apply to this
        // image only.
        DecodedGifImage image = pending;
        pending = {};
        image.left = in.u16();
        image.top = in.u16();
        image.width = in.u16();
        image.height = in.u16();
        image.flags = in.u8();
        if ((image.flags & 0x80) && !read_table(in, image.flags, image.local_table))
            return refuse("local table cut short");
        if (image.local_table.empty() && gif.global_table.empty()) return refuse("image without a colour table");
        if (!in.has(1)) return refuse("image data cut short");
        image.min_code_size = in.u8();
        std::vector<std::uint8_t> data;
        if (!in.sub_blocks(data)) return refuse("image data cut short");
        // The expected pixel count is computed in size_t, because the two uint16 values would
        // otherwise multiply as int, and 65535 * 65535 does not fit in an int.
        if (!lzw_decode(data, image.min_code_size, std::size_t(image.width) * image.height, image.indices, why))
            return refuse("bad image data");
        // Indices are checked against the table the image will be drawn with: its local table when
        // it has one, otherwise the global one.
        const std::size_t table = image.local_table.empty() ? gif.global_table.size() : image.local_table.size();
        for (std::uint8_t index : image.indices)
            if (index >= table) return refuse("index beyond the colour table");
        gif.images.push_back(std::move(image));
        gif.layout.push_back('I');
    }
    if (!in.at_end()) return refuse("bytes after the trailer");
    return gif;
}

// The image's pixels as RGBA (alpha 255) through its own table or the global one.
inline std::vector<std::uint8_t> gif_image_rgba(const DecodedGif& gif, const DecodedGifImage& image) {
    // decode_gif checked every index against this same choice of table, so table[index] stays in
    // range for images it returned.
    const auto& table = image.local_table.empty() ? gif.global_table : image.local_table;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(image.indices.size() * 4);
    for (std::uint8_t index : image.indices) {
        const auto& c = table[index];
        rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
    }
    return rgba;
}

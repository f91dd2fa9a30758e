/*
 * Round-trips indices through lzw_encode and the test decoder. Each encoding is first checked for
 * GIF framing: a minimum code size byte, length-prefixed sub-blocks and a zero terminator. Only
 * then are the joined sub-block bytes decoded and compared with the input.
 */
#include "recording/record/lzw.h"

#include <gtest/gtest.h>

#include <random>

#include "support/gif_decoder.h"

namespace {

// Encodes, checks the framing, and decodes the codes back.
void expect_round_trip(const std::vector<std::uint8_t>& indices, std::uint8_t min_code_size) {
    std::vector<std::uint8_t> out;
    lzw_encode(indices, min_code_size, out);
    ASSERT_GE(out.size(), 2u);
    ASSERT_EQ(out[0], min_code_size);
    std::vector<std::uint8_t> data;
    std::size_t pos = 1;
    // A zero length byte ends the sub-blocks. at() throws instead of reading past the end if no
    // terminator appears.
    while (out.at(pos) != 0) {
        const std::size_t size = out[pos];
        ASSERT_LE(pos + 1 + size, out.size());
        data.insert(data.end(), out.begin() + std::ptrdiff_t(pos + 1), out.begin() + std::ptrdiff_t(pos + 1 + size));
        pos += 1 + size;
    }
    // The terminator must be the very last byte.
    ASSERT_EQ(pos + 1, out.size()) << "bytes after the block terminator";
    std::vector<std::uint8_t> back;
    std::string why;
    // The decoder is given the expected index count and fills why on failure.
    ASSERT_TRUE(gif_decoder_detail::lzw_decode(data, min_code_size, indices.size(), back, why))
        << why << " (" << indices.size() << " indices, code size " << int(min_code_size) << ")";
    EXPECT_TRUE(back == indices);
}

}  // namespace

TEST(Lzw, EveryLengthAcrossCodeWidthsRoundTrips) {
    // Lengths through each widening of the codes, where the end code's width matters.
    std::mt19937 rng(7);
    // Lengths 0 to 1199 are each tried at code sizes 2, 3 and 8, with values below 1 << size.
    for (std::uint8_t size : {2, 3, 8})
        for (std::size_t n = 0; n < 1200; ++n) {
            std::vector<std::uint8_t> indices(n);
            for (auto& v : indices) v = std::uint8_t(rng() % (1u << size));
            expect_round_trip(indices, size);
            // An ASSERT failure inside the helper only returns from it, so the loop stops here on
            // the first fatal failure.
            if (HasFatalFailure()) return;
        }
}

TEST(Lzw, FullTablesClearAndLongRunsRoundTrip) {
    std::mt19937 rng(11);
    for (std::uint8_t size = 2; size <= 8; ++size) {
        std::vector<std::uint8_t> noise(200000);
        for (auto& v : noise) v = std::uint8_t(rng() % (1u << size));
        expect_round_trip(noise, size);  // the table fills many times
        std::vector<std::uint8_t> runs;
        while (runs.size() < 300000) runs.insert(runs.end(), 1 + rng() % 5000, std::uint8_t(rng() % (1u << size)));
        expect_round_trip(runs, size);  // long strings, the code-equals-next case
        // A megabyte of the highest index for this code size is one unbroken run.
        expect_round_trip(std::vector<std::uint8_t>(1 << 20, std::uint8_t((1u << size) - 1)), size);
    }
}

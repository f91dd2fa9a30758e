/*
 * Drives read_value_with through a fake query callable that answers like RegQueryValueExW. The
 * tests check the buffer sizes the reader offers while its buffer grows, which value types it
 * accepts and that errors come back unchanged as unexpected values. Each FakeValue records every
 * size offered, so the retry sequence itself is what gets compared.
 */
#include "core/registry/registry.h"

#include <gtest/gtest.h>

namespace {

// A value that answers like RegQueryValueExW: too small a buffer gives
// ERROR_MORE_DATA with the needed size.
struct FakeValue {
    FakeValue(std::vector<std::vector<std::uint8_t>> versions, DWORD type = REG_BINARY)
        : versions(std::move(versions)), type(type) {}
    std::vector<std::vector<std::uint8_t>> versions;  // the value grows between calls
    DWORD type;
    // Every buffer size the reader offered, in call order.
    std::vector<DWORD> sizes_passed;
    std::size_t calls = 0;

    // Picks the version by call count and stays on the last one once the calls pass the list. A
    // buffer too small gets ERROR_MORE_DATA with the size needed; otherwise the bytes are copied
    // and the size is set to their length.
    DWORD operator()(std::uint8_t* buffer, DWORD* size, DWORD* out_type) {
        sizes_passed.push_back(*size);
        const auto& bytes = versions[std::min(calls++, versions.size() - 1)];
        *out_type = type;
        if (*size < bytes.size()) {
            *size = DWORD(bytes.size());
            return ERROR_MORE_DATA;
        }
        std::copy(bytes.begin(), bytes.end(), buffer);
        *size = DWORD(bytes.size());
        return ERROR_SUCCESS;
    }
};

std::vector<std::uint8_t> bytes_of(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i * 7);
    return v;
}

TEST(RegistryRead, BufferGrowsAsLongAsTheValueDoes) {
    FakeValue small{{bytes_of(4)}, REG_DWORD};
    auto value = read_value_with(std::ref(small));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, DWORD(REG_DWORD));
    EXPECT_EQ(value->bytes, bytes_of(4));
    // One call is enough: the first attempt offers 2048 bytes, and four bytes fit.
    EXPECT_EQ(small.sizes_passed, (std::vector<DWORD>{2048}));

    FakeValue big{{bytes_of(3000)}};
    value = read_value_with(std::ref(big));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, bytes_of(3000));
    // 3000 bytes do not fit in 2048, so the second call offers exactly the size that was reported.
    EXPECT_EQ(big.sizes_passed, (std::vector<DWORD>{2048, 3000}));

    FakeValue growing{{bytes_of(3000), bytes_of(5000), bytes_of(5000)}};
    value = read_value_with(std::ref(growing));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, bytes_of(5000));
    // The value grows to 5000 bytes between the second and third calls, so the reader retries a
    // second time with the new size.
    EXPECT_EQ(growing.sizes_passed, (std::vector<DWORD>{2048, 3000, 5000}));
}

TEST(RegistryRead, TypesAndErrors) {
    FakeValue qword{{bytes_of(8)}, REG_QWORD};
    EXPECT_TRUE(read_value_with(std::ref(qword)));
    FakeValue unknown{{bytes_of(4)}, 12};
    EXPECT_EQ(read_value_with(std::ref(unknown)), std::unexpected(DWORD(ERROR_BAD_FILE_TYPE)));
    // A callable that fails outright: its error code passes straight through.
    const auto missing = read_value_with([](std::uint8_t*, DWORD*, DWORD*) { return DWORD(ERROR_FILE_NOT_FOUND); });
    EXPECT_EQ(missing, std::unexpected(DWORD(ERROR_FILE_NOT_FOUND)));
}

}  // namespace

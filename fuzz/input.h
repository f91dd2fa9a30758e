#pragma once
// Reads typed values off a fuzzer's input, front to back; past the end every read
// gives zero, so a target never has to check the length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <algorithm>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T take() {
        T value{};
        const std::size_t n = std::min(sizeof value, size_);
        if (n > 0) std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

    // A value in [low, high].
    std::int64_t take_in(std::int64_t low, std::int64_t high) {
        const auto span = std::uint64_t(high - low) + 1;
        const auto raw = take<std::uint32_t>();
        return low + std::int64_t(raw % span);
    }

    bool take_bool() { return (take<std::uint8_t>() & 1) != 0; }

    // Everything not read yet.
    std::string_view rest() const { return {reinterpret_cast<const char*>(data_), size_}; }
    std::size_t remaining() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The bytes as UTF-16 code units (little-endian pairs; an odd last byte is dropped).
inline std::u16string as_utf16(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8);
    return units;
}

// Ends the run with a report the fuzzer treats as a finding.
[[noreturn]] inline void fuzz_fail(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) fuzz_fail("check failed: " #condition); \
    } while (false)

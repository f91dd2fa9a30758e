#pragma once
// The generated case table (lowercase_table.cpp, made by scripts/gen_case_table.py).
#include <cstddef>
#include <cstdint>

// Every stride-th code point from first to last lowercases to itself plus delta.
struct LowerRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::int32_t stride;
};

// A code point whose lowercase form is several code points (U+0130 -> i, U+0307).
struct LowerExpansion {
    char32_t code;
    char32_t lower[3];
    std::int32_t length;
};

// The two properties the final-sigma rule looks at. cased means cased and not
// case-ignorable: the rule steps over case-ignorable characters first.
enum class SigmaClass : std::uint8_t { cased, case_ignorable };

struct SigmaClassRange {
    char32_t first;
    char32_t last;
    SigmaClass kind;
};

// Sorted by code point, not overlapping.
extern const LowerRun lower_runs[];
extern const std::size_t lower_run_count;
extern const LowerExpansion lower_expansions[];
extern const std::size_t lower_expansion_count;
extern const SigmaClassRange sigma_class_ranges[];
extern const std::size_t sigma_class_range_count;

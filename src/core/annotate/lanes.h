#pragma once
// A capsule's coverage and blend for four neighbouring pixels of a row in SSE2
// lanes. IEEE single-precision lanes round exactly like single operations, so the
// same arithmetic in the same order gives the same bytes as one pixel at a time.
#include <emmintrin.h>

#include <cstdint>

#include "core/annotate/annotate.h"

namespace annotate_pixel {

// A lane of coverage 0 blends to the same bytes (byte * 1 + colour * 0), and
// alpha lanes blend at 0.
class CoverageLanes {
public:
    CoverageLanes(float x1, float y1, float dx, float dy, float len2, float hw, RgbBytes colour)
        : x1_(_mm_set1_ps(x1)),
          y1_(_mm_set1_ps(y1)),
          dx_(_mm_set1_ps(dx)),
          dy_(_mm_set1_ps(dy)),
          len2_(_mm_set1_ps(len2)),
          hw_(_mm_set1_ps(hw)),
          colour_(_mm_setr_ps(float(colour.r), float(colour.g), float(colour.b), 0.0f)) {}

    // Blends the first `count` (1..4) of the four pixels; the others blend at 0.
    void blend4(std::uint8_t* pixels, std::int32_t px, float cy, float row_term, int count) const {
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 cx = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(px, px + 1, px + 2, px + 3)), half);
        const __m128 ycentre = _mm_set1_ps(cy);
        __m128 t = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cx, x1_), dx_), _mm_set1_ps(row_term)), len2_);
        t = _mm_min_ps(_mm_max_ps(t, zero), one);
        const __m128 ex = _mm_sub_ps(cx, _mm_add_ps(x1_, _mm_mul_ps(t, dx_)));
        const __m128 ey = _mm_sub_ps(ycentre, _mm_add_ps(y1_, _mm_mul_ps(t, dy_)));
        const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
        const __m128 taken = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count)));
        const __m128 a = _mm_and_ps(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_sub_ps(hw_, d), half), zero), one), taken);
        if (_mm_movemask_ps(_mm_cmpgt_ps(a, zero)) == 0) return;

        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i zeros = _mm_setzero_si128();
        const __m128i low = _mm_unpacklo_epi8(bytes, zeros);
        const __m128i high = _mm_unpackhi_epi8(bytes, zeros);
        const __m128 rgb = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        auto mix = [&](__m128i words, __m128 strength) {
            const __m128 s = _mm_and_ps(strength, rgb);  // alpha blends at 0
            const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(words), _mm_sub_ps(one, s)), _mm_mul_ps(colour_, s));
            return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), _mm_set1_ps(255.0f)));
        };
        const __m128i p0 = mix(_mm_unpacklo_epi16(low, zeros), _mm_shuffle_ps(a, a, 0x00));
        const __m128i p1 = mix(_mm_unpackhi_epi16(low, zeros), _mm_shuffle_ps(a, a, 0x55));
        const __m128i p2 = mix(_mm_unpacklo_epi16(high, zeros), _mm_shuffle_ps(a, a, 0xAA));
        const __m128i p3 = mix(_mm_unpackhi_epi16(high, zeros), _mm_shuffle_ps(a, a, 0xFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                         _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
    }

private:
    __m128 x1_, y1_, dx_, dy_, len2_, hw_, colour_;
};

}  // namespace annotate_pixel

// The voice batch's kernel with AVX2: four voices per vector, chosen at run time on
// processors that have it. Only this file is compiled for AVX2, and everything it defines under
// that target has internal linkage except the kernel's entry point, which is called only after
// the processor check; every header is included before the target switch, so no shared inline
// code is ever compiled for AVX2. "avx2" does not bring in fused multiply-add, so every lane
// keeps the separate multiplies and adds of the serial filter.
//
// Not on Windows: there the compiler cannot align the stack to the 32 bytes that spilled AVX
// registers need, and the SSE2 kernel is used instead.

#include "engine/Envelope.h"
#include "engine/VoiceBatch.h"

#include <cstdint>

#if defined(TARVO_VOICE_BATCH_AVX2)
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/VoiceBatchKernel.h"

#if defined(TARVO_VOICE_BATCH_AVX2)

namespace tarvo {

namespace {

struct Avx2Lanes {
    static constexpr int kLanes = 4;
    static constexpr bool kOscillatorLanes = true;
    using V = __m256d;
    using M = __m256d;
    using I = __m128i;

    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void StoreTruncated(int32_t* out, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(v));
    }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Set1(double x) { return _mm256_set1_pd(x); }
    static void LoadEntries(const FilterTables::Entry* const* e, V* field) {
        const double* p[4];
        for (int j = 0; j < 4; ++j)
            p[j] = reinterpret_cast<const double*>(e[j]);
        for (int i = 0; i < 8; i += 4) {
            const V a0 = _mm256_loadu_pd(p[0] + i), a1 = _mm256_loadu_pd(p[1] + i);
            const V a2 = _mm256_loadu_pd(p[2] + i), a3 = _mm256_loadu_pd(p[3] + i);
            const V lo01 = _mm256_unpacklo_pd(a0, a1), hi01 = _mm256_unpackhi_pd(a0, a1);
            const V lo23 = _mm256_unpacklo_pd(a2, a3), hi23 = _mm256_unpackhi_pd(a2, a3);
            field[i] = _mm256_permute2f128_pd(lo01, lo23, 0x20);
            field[i + 1] = _mm256_permute2f128_pd(hi01, hi23, 0x20);
            field[i + 2] = _mm256_permute2f128_pd(lo01, lo23, 0x31);
            field[i + 3] = _mm256_permute2f128_pd(hi01, hi23, 0x31);
        }
    }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V Neg(V a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static M Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static M Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static V MinOrSecond(V a, V b) { return _mm256_min_pd(a, b); }
    static V MaxOrSecond(V a, V b) { return _mm256_max_pd(a, b); }
    static M Equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static bool IndexChanged(const int32_t* index, const int32_t* last) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(LoadI(index), LoadI(last))) != 0xFFFF;
    }
    static M LessEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static M GreaterEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static M And(M a, M b) { return _mm256_and_pd(a, b); }
    static M Or(M a, M b) { return _mm256_or_pd(a, b); }
    static bool Any(M m) { return _mm256_movemask_pd(m) != 0; }

    template <class T> static I LoadI(const T* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    template <class T> static void StoreI(T* p, I v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static I SetI(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static I AddI(I a, I b) { return _mm_add_epi32(a, b); }
    static I SubI(I a, I b) { return _mm_sub_epi32(a, b); }
    static I AndI(I a, I b) { return _mm_and_si128(a, b); }
    static I XorI(I a, I b) { return _mm_xor_si128(a, b); }
    template <int n> static I ShiftRightI(I a) { return _mm_srli_epi32(a, n); }
    template <int n> static I ShiftLeftI(I a) { return _mm_slli_epi32(a, n); }
    static I MinI(I a, I b) { return _mm_min_epi32(a, b); }
    static I MaxI(I a, I b) { return _mm_max_epi32(a, b); }
    static I EqualI(I a, I b) { return _mm_cmpeq_epi32(a, b); }
    static I GreaterI(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    static I SelectI(I m, I a, I b) { return _mm_blendv_epi8(b, a, m); }
    static I MultiplyI(I a, I b) { return _mm_mullo_epi32(a, b); }
    static V ToDouble(I a) { return _mm256_cvtepi32_pd(a); }
    static V GatherTable(const double* base, I offsets) {
        // The masked form, from zeros with every lane enabled: the same loads, and no
        // undefined starting value for the compiler to warn about.
        const V all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, offsets, all, 8);
    }
    static V Select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
};

} // namespace

void RunBlockAvx2(VoiceBatch::Block& block, int samples, double* left, double* right) noexcept {
    batch_kernel::RunBlock<Avx2Lanes>(block, samples, left, right);
}

} // namespace tarvo

#pragma GCC pop_options

#endif

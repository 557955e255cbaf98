// The voice batch's kernel with SSE2: two voices per vector. SSE2 is part of every x86-64
// processor and of the 32-bit build's baseline, so this kernel needs no check before use.

#include "engine/VoiceBatchKernel.h"

#if defined(TARVO_VOICE_BATCH_SSE2)

#include <emmintrin.h>

namespace tarvo {

namespace {

// Sse2Lanes supplies the vector operations that batch_kernel::RunBlock is instantiated with. Each
// __m128d holds one double per voice, lane 0 for the first voice. A mask is also an __m128d, with
// every bit of a lane set or clear.
struct Sse2Lanes {
    static constexpr int kLanes = 2;
    static constexpr bool kOscillatorLanes = false;
    using V = __m128d;
    using M = __m128d;

    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void StoreTruncated(int32_t* out, V v) {
        // _mm_cvttpd_epi32 truncates toward zero, so 3.9 and -3.9 become 3 and -3. Only the low 64
        // bits are stored, so out must have room for exactly two int32 values.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(v));
    }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Set1(double x) { return _mm_set1_pd(x); }
    // Transposes two entries: the first eight doubles of each entry are read as a raw array.
    // field[i] then holds entry 0's double i in lane 0 and entry 1's double i in lane 1.
    static void LoadEntries(const FilterTables::Entry* const* e, V* field) {
        const double* e0 = reinterpret_cast<const double*>(e[0]);
        const double* e1 = reinterpret_cast<const double*>(e[1]);
        for (int i = 0; i < 8; i += 2) {
            const V a = _mm_loadu_pd(e0 + i), b = _mm_loadu_pd(e1 + i);
            field[i] = _mm_unpacklo_pd(a, b);
            field[i + 1] = _mm_unpackhi_pd(a, b);
        }
    }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
    // Flips only the sign bit, so 0.0 becomes -0.0 and no arithmetic is done.
    static V Neg(V a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
    static M Less(V a, V b) { return _mm_cmplt_pd(a, b); }
    static M Greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
    // When either input is NaN, or both are zero, _mm_min_pd and _mm_max_pd return the second
    // operand, as the names say.
    static V MinOrSecond(V a, V b) { return _mm_min_pd(a, b); }
    static V MaxOrSecond(V a, V b) { return _mm_max_pd(a, b); }
    static M Equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
    static bool IndexChanged(const int32_t* index, const int32_t* last) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(index));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(last));
        // Compares the two int32 pairs; the low 8 mask bits are all set only when both lanes
        // match, so a change in either voice's index returns true.
        return (_mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) & 0xFF) != 0xFF;
    }
    static M LessEqual(V a, V b) { return _mm_cmple_pd(a, b); }
    static M GreaterEqual(V a, V b) { return _mm_cmpge_pd(a, b); }
    static M And(M a, M b) { return _mm_and_pd(a, b); }
    static M Or(M a, M b) { return _mm_or_pd(a, b); }
    static bool Any(M m) { return _mm_movemask_pd(m) != 0; }
    // A bitwise blend, correct only for masks whose lanes are all ones or all zeros, as the
    // compares produce.
    static V Select(M m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
};

} // namespace

void RunBlockSse2(VoiceBatch::Block& block, int samples, double* left, double* right) noexcept {
    batch_kernel::RunBlock<Sse2Lanes>(block, samples, left, right);
}

} // namespace tarvo

#endif

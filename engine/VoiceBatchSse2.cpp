// The voice batch's filter kernel with SSE2: two voices per vector. SSE2 is part of every x86-64
// processor and of the 32-bit build's baseline, so this kernel needs no check before use.

#include "engine/VoiceBatchKernel.h"

#if defined(TARVO_VOICE_BATCH_SSE2)

#include <emmintrin.h>

namespace tarvo {

namespace {

struct Sse2Lanes {
    static constexpr int kLanes = 2;
    using V = __m128d;
    using M = __m128d;

    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Set1(double x) { return _mm_set1_pd(x); }
    static V Gather(const double* const* p) { return _mm_set_pd(*p[1], *p[0]); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
    static V Neg(V a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
    static M Less(V a, V b) { return _mm_cmplt_pd(a, b); }
    static M Greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
    static V Select(M m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
};

} // namespace

void RunFilterBlockSse2(VoiceBatch::Block& block, int samples) noexcept {
    batch_kernel::RunFilterBlock<Sse2Lanes>(block, samples);
}

} // namespace tarvo

#endif

// The voice batch's filter kernel with AVX2: four voices per vector, chosen at run time on
// processors that have it. Only this file is compiled for AVX2, and everything it defines under
// that target has internal linkage except the kernel's entry point, which is called only after
// the processor check; every header is included before the target switch, so no shared inline
// code is ever compiled for AVX2. "avx2" does not bring in fused multiply-add, so every lane
// keeps the separate multiplies and adds of the serial filter.
//
// Not on Windows: there the compiler cannot align the stack to the 32 bytes that spilled AVX
// registers need, and the SSE2 kernel is used instead.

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
    using V = __m256d;
    using M = __m256d;

    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Set1(double x) { return _mm256_set1_pd(x); }
    static V Gather(const double* const* p) { return _mm256_set_pd(*p[3], *p[2], *p[1], *p[0]); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V Neg(V a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static M Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static M Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static V Select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
};

} // namespace

void RunFilterBlockAvx2(VoiceBatch::Block& block, int samples) noexcept {
    batch_kernel::RunFilterBlock<Avx2Lanes>(block, samples);
}

} // namespace tarvo

#pragma GCC pop_options

#endif

/*
 * Pins the two random sources to fixed sequences. CrtRand is a linear generator starting from seed
 * one, with a process-wide instance behind ProcessRand that tests can restart. NoiseGenerator
 * steps a multiplicative sequence, reads it as signed and scales it into -1..1; its shared
 * instance behind NextNoise can also be reset.
 */
#include "engine/CrtRand.h"
#include "engine/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(CrtRand, ReproducesTheWindowsRuntimeSequenceFromSeedOne) {
    tarvo::CrtRand rand;
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
        EXPECT_EQ(rand.Next(), expected);
    }

    tarvo::ResetProcessRandForTesting();
    for (int expected : {41, 18467, 6334}) {
        EXPECT_EQ(tarvo::ProcessRand(), expected);
    }
}

TEST(NoiseGenerator, IsAMultiplicativeCongruentialSequenceReadAsSigned) {
    tarvo::NoiseGenerator noise;
    // 16807^n mod 2^32; the fourth is above 2^31 and therefore negative.
    for (uint32_t seed : {16807u, 282475249u, 1622647863u, 3095271137u, 1578110407u, 1878557649u,
                          613813847u, 4152848833u}) {
        // The state is cast to int32 before scaling, so states at or above 2^31 give negative
        // noise.
        EXPECT_EQ(noise.Next(), static_cast<int32_t>(seed) * 4.6566129e-10);
    }
    // Equal seeds give equal sequences, and no value passes 1 in magnitude.
    tarvo::NoiseGenerator a(12345), b(12345);
    for (int n = 0; n < 1000; ++n) {
        const double v = a.Next();
        ASSERT_EQ(v, b.Next());
        ASSERT_LE(std::abs(v), 1.0);
    }

    // After a reset the shared generator matches a default-constructed one value for value.
    tarvo::ResetNoiseForTesting();
    tarvo::NoiseGenerator reference;
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(tarvo::NextNoise(), reference.Next());
    }
}

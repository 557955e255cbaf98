/*
 * Checks that HostKindFromProduct maps a host's product string to a kind number by
 * case-insensitive substring, with unmatched, empty and null strings giving 0.
 */
#include "host/VstPlugin.h"

#include <gtest/gtest.h>

TEST(HostKind, FirstMatchingSubstringDecidesInAnyCase) {
    const struct {
        const char* product;
        int kind;
    } cases[] = {
        {"REAPER", 1},           {"Cubase Pro", 3},     {"nuendo with cubase", 3},
        {"Ableton Live 11", 9},  {"deliver", 9},        {"FL Studio Fruity", 7},
        {"vst3plugintesthost", 27}, {"Pro Tools", 0},   {"ProTools", 2},
        {"Ardour", 28},          {"", 0},               {"Bitwig Studio", 0},
    };
    // "deliver" gives 9 like "Ableton Live 11" because it contains "live", and "Pro Tools" with a
    // space gives 0 while "ProTools" gives 2.
    for (const auto& c : cases)
        EXPECT_EQ(tarvo::HostKindFromProduct(c.product), c.kind) << c.product;
    EXPECT_EQ(tarvo::HostKindFromProduct(nullptr), 0);
}

#include "editor/draw/ImageCache.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

// Ids far from the skin's 101..115: the cache is shared by the whole process.
TEST(DrawImageCache, KeepsTheFirstBitmapStoredUnderAnId) {
    constexpr int kId = 990001;
    EXPECT_EQ(FindCachedImage(kId), nullptr);
    auto first = std::make_unique<MemBitmap>(2, 2);
    Bitmap* const stored = first.get();
    EXPECT_EQ(StoreCachedImage(kId, std::move(first)), stored);
    EXPECT_EQ(FindCachedImage(kId), stored);
    EXPECT_EQ(StoreCachedImage(kId, std::make_unique<MemBitmap>(3, 3)), stored);
    EXPECT_EQ(StoreCachedImage(kId, nullptr), stored);
    EXPECT_EQ(StoreCachedImage(kId + 1, nullptr), nullptr);
    EXPECT_EQ(FindCachedImage(kId + 1), nullptr);
}

} // namespace
} // namespace tarvo

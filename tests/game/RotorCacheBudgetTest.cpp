// The turned copies' budget holds every degree of the built-in rotor at its largest (it is never
// enlarged), so that once a spin has passed every degree no frame turns a copy again.
#include <gtest/gtest.h>

#include "game/RotorCache.h"
#include "pictures/ImageFile.h"
#include "pictures/RasterImage.h"

namespace wirbelix {
namespace {

TEST(RotorCacheBudget, HoldsAll360CopiesOfTheBuiltInRotorAtFullSize) {
    RasterImage loaded, rotor;
    ASSERT_EQ(LoadImageFile(kBuiltInRotorPath, loaded), kImageOk);
    // As the renderer scales it at a scale of 1: 32 bits, opaque unless it has alpha.
    ASSERT_TRUE(rotor.Resample(loaded, int(loaded.width()), int(loaded.height()), RESAMPLE_SMOOTH | RESAMPLE_TO_32));
    MakeOpaqueUnlessAlpha(rotor, loaded);
    RotorCache cache;
    cache.Reset(&rotor, 59, 391, 10922);
    for (int d = 0; d < RotorCache::kDegrees; ++d) ASSERT_FALSE(cache.At(d).image.empty()) << d;
    int held = 0;
    for (int d = 0; d < RotorCache::kDegrees; ++d) held += cache.Holds(d) ? 1 : 0;
    EXPECT_EQ(held, RotorCache::kDegrees);
    EXPECT_LE(cache.bytes(), cache.budget());
}

}  // namespace
}  // namespace wirbelix

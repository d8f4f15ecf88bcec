// A turned picture kept as spans draws exactly what turning the whole picture and blending it
// draws, for pointers with holes, soft edges and coloured transparent pixels, at many angles
// and pivots, placed inside, across every edge and outside the target.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/SpanImage.h"
#include "pictures/RasterImage.h"

namespace wirbelix::test {
namespace {

// Pointers of the kinds a user may choose (32-bit with alpha).
RasterImage OpaqueBar() {
    RasterImage r;
    r.Create(32, 24, 90, 0);
    for (std::uint32_t y = 0; y < 90; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) r.SetPixel(x, y, 0xFF000000u | (x * 9) << 16 | (y * 2) << 8 | 7);
    return r;
}

// Narrowing to a tip, with a soft edge of partial alpha and transparent pixels that still carry
// a colour (as drawing programs write them).
RasterImage SoftPointer() {
    RasterImage r;
    r.Create(32, 41, 130, 0);
    for (int y = 0; y < 130; ++y) {
        const int half = 2 + y * 16 / 130;
        for (int x = 0; x < 41; ++x) {
            const int d = std::abs(x - 20);
            const std::uint32_t alpha = d < half - 2 ? 255 : d < half ? 100 * (half - d) : 0;
            r.SetPixel(std::uint32_t(x), std::uint32_t(y), alpha << 24 | std::uint32_t(y & 255) << 16 | std::uint32_t(x * 5) << 8 | 0x40);
        }
    }
    return r;
}

// A ring: two runs on most rows, a transparent hole in the middle.
RasterImage Ring() {
    RasterImage r;
    r.Create(32, 60, 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const int d2 = (x - 30) * (x - 30) + (y - 30) * (y - 30);
            if (d2 <= 29 * 29 && d2 >= 15 * 15) r.SetPixel(std::uint32_t(x), std::uint32_t(y), 0xC0000000u | std::uint32_t(d2 & 0xFFFF));
        }
    return r;
}

RasterImage OnePixel() {
    RasterImage r;
    r.Create(32, 1, 1, 0x80FF8040u);
    return r;
}

// A target with every kind of alpha the back buffer holds: 0 (black fills), 255 (the composed
// background) and partial.
RasterImage Target() {
    RasterImage t;
    t.Create(32, 300, 260, 0);
    for (std::uint32_t y = 0; y < 260; ++y)
        for (std::uint32_t x = 0; x < 300; ++x) {
            const std::uint32_t alpha = x < 100 ? 0 : x < 200 ? 255 : (y * 7) & 255;
            t.SetPixel(x, y, alpha << 24 | (x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255));
        }
    return t;
}

// A pointer picture of the tables below, turned about its pivot.
struct Pointer {
    const char* name;
    RasterImage picture;
    int pivotX, pivotY;
};

bool SamePixels(const RasterImage& a, const RasterImage& b) {
    return a.imageSize() == b.imageSize() && std::memcmp(a.pixelBase(), b.pixelBase(), a.imageSize()) == 0;
}

TEST(SpanImage, TurnsAndBlendsExactlyAsTheWholeRotation) {
    const Pointer pointers[] = {
        {"opaque bar", OpaqueBar(), 12, 80},
        {"soft pointer", SoftPointer(), 20, 120},
        {"ring, pivot in the hole", Ring(), 30, 30},
        {"ring, pivot outside", Ring(), -25, 75},
        {"one pixel", OnePixel(), 0, 0},
    };
    const int angles[] = {0, 364, 10922, 16384, 32768, 49880, 65536, 98670, 130708, 12345, -5000, 131072 + 77};
    const struct Place {
        int dx, dy;  // added to the target's middle
    } places[] = {{0, 0}, {-190, 0}, {0, -170}, {170, 0}, {0, 160}, {-400, 0}, {0, 400}};

    const RasterImage target = Target();
    int blends = 0;
    for (const Pointer& p : pointers) {
        for (const int angle : angles) {
            SCOPED_TRACE(std::string(p.name) + ", angle " + std::to_string(angle));
            RasterImage whole;
            int wx = p.pivotX, wy = p.pivotY;
            ASSERT_TRUE(whole.Rotate(p.picture, angle, ROTATE_NEAREST, wx, wy, 0));
            SpanImage spans;
            int sx = p.pivotX, sy = p.pivotY;
            ASSERT_TRUE(spans.Rotate(p.picture, angle, sx, sy));
            ASSERT_EQ(spans.width(), whole.width());
            ASSERT_EQ(spans.height(), whole.height());
            EXPECT_EQ(sx, wx);
            EXPECT_EQ(sy, wy);

            // As a picture: the rotation with its invisible pixels cleared.
            RasterImage visible;
            visible.Copy(whole);
            for (std::uint32_t y = 0; y < visible.height(); ++y)
                for (std::uint32_t x = 0; x < visible.width(); ++x)
                    if ((visible.GetPixel(x, y) >> 24) == 0) visible.SetPixel(x, y, 0);
            EXPECT_TRUE(SamePixels(spans.Picture(), visible));

            for (const Place& place : places) {
                const int x = 150 + place.dx - wx, y = 130 + place.dy - wy;
                RasterImage expected, drawn;
                expected.Copy(target);
                drawn.Copy(target);
                const bool valid = expected.BlendAt(whole, x, y);
                EXPECT_EQ(spans.BlendOnto(drawn, x, y), valid) << place.dx << "," << place.dy;
                EXPECT_TRUE(SamePixels(drawn, expected)) << place.dx << "," << place.dy;
                blends += valid ? 1 : 0;
            }
        }
    }
    EXPECT_GT(blends, 120);  // the comparisons are not vacuous: most placements reach the target
}

TEST(SpanImage, KeepsOnlyTheVisiblePixelsAndReusesItsMemory) {
    const RasterImage ring = Ring();
    SpanImage spans;
    int px = 30, py = 30;
    ASSERT_TRUE(spans.Rotate(ring, 0, px, py));
    std::size_t visible = 0;
    for (std::uint32_t y = 0; y < 60; ++y)
        for (std::uint32_t x = 0; x < 60; ++x) visible += (ring.GetPixel(x, y) >> 24) != 0 ? 1 : 0;
    EXPECT_EQ(spans.visiblePixels(), visible);
    // A middle row of the ring has two runs, its extent covers both and the hole between.
    const SpanImage::Span* begin = spans.SpansBegin(30);
    ASSERT_EQ(spans.SpansEnd(30) - begin, 2);
    EXPECT_EQ(begin[0].x, 1);
    EXPECT_EQ(spans.Extent(30).left, 1);
    EXPECT_EQ(spans.Extent(30).right, 60);

    // Turning again into the same object claims no more memory for a picture of the same size.
    const std::size_t bytes = spans.bytes();
    ASSERT_TRUE(spans.Rotate(ring, 32768, px, py));
    EXPECT_EQ(spans.bytes(), bytes);
}

// Turning between whole degrees (bilinear): at quarter turns every target pixel's centre falls
// on a source pixel's centre, so it draws exactly what the nearest-pixel rotation draws, placed
// by its own pivot; at any angle the pointer keeps its coverage (the sum of its alpha).
TEST(SpanImage, TurnsSmoothlyWithTheRotationsGeometryAndKeepsThePointersCoverage) {
    const Pointer pointers[] = {
        {"opaque bar", OpaqueBar(), 12, 80},
        {"soft pointer", SoftPointer(), 20, 120},
        {"ring, pivot outside", Ring(), -25, 75},
    };
    const RasterImage target = Target();
    auto coverage = [](const RasterImage& picture) {
        double sum = 0;
        for (std::uint32_t y = 0; y < picture.height(); ++y)
            for (std::uint32_t x = 0; x < picture.width(); ++x) sum += picture.GetPixel(x, y) >> 24;
        return sum;
    };
    for (const Pointer& p : pointers) {
        for (const int quarter : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(p.name) + ", quarter " + std::to_string(quarter));
            const int angle = quarter * 32768;
            RasterImage whole;
            int wx = p.pivotX, wy = p.pivotY;
            ASSERT_TRUE(whole.Rotate(p.picture, angle, ROTATE_NEAREST, wx, wy, 0));
            SpanImage smooth;
            int sx = p.pivotX, sy = p.pivotY;
            ASSERT_TRUE(smooth.RotateSmooth(p.picture, angle, sx, sy));
            RasterImage expected, drawn;
            expected.Copy(target);
            drawn.Copy(target);
            expected.BlendAt(whole, 150 - wx, 130 - wy);
            smooth.BlendOnto(drawn, 150 - sx, 130 - sy);
            EXPECT_TRUE(SamePixels(drawn, expected));
        }
        for (const double degrees : {0.25, 7.5, 45.0, 133.3, 359.9}) {
            SCOPED_TRACE(std::string(p.name) + ", degrees " + std::to_string(degrees));
            SpanImage smooth;
            int sx = p.pivotX, sy = p.pivotY;
            ASSERT_TRUE(smooth.RotateSmooth(p.picture, degrees * 131072 / 360, sx, sy));
            EXPECT_NEAR(coverage(smooth.Picture()), coverage(p.picture), coverage(p.picture) * 0.01);
        }
    }
}

TEST(SpanImage, RefusesWhatRotateRefusesAndStaysEmpty) {
    RasterImage wide, rgb, none;
    ASSERT_TRUE(wide.Create(32, 4097, 2, 0xFF000000u));
    ASSERT_TRUE(rgb.Create(24, 10, 10, 0xFFFFFF));
    for (const RasterImage* source : {&wide, &rgb, &none}) {
        SpanImage spans;
        int px = 3, py = 4;
        EXPECT_FALSE(spans.Rotate(*source, 100, px, py));
        EXPECT_TRUE(spans.empty());
        EXPECT_FALSE(spans.RotateSmooth(*source, 100.5, px, py));
        EXPECT_TRUE(spans.empty());
        EXPECT_EQ(px, 3);
        EXPECT_EQ(py, 4);
        RasterImage target = Target();
        EXPECT_FALSE(spans.BlendOnto(target, 0, 0));
    }
}

}  // namespace
}  // namespace wirbelix::test

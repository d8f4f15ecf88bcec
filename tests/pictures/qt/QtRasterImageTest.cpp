// The one conversion of the game's pictures into Qt images, as the toolbar, the buttons and the
// picture dialog's previews use it.
#include <gtest/gtest.h>

#include <QImage>

#include "pictures/RasterImage.h"
#include "pictures/qt/QtRasterImage.h"

namespace wirbelix {
namespace {

TEST(QtRasterImage, CopiesEveryPixelAndMakesOnlyTheMaskColourTransparent) {
    // The mask colour, a colour one step from it and another, from a 24- and a 32-bit picture.
    constexpr std::uint32_t kMask = 0xC0C0C0;
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        RasterImage picture;
        ASSERT_TRUE(picture.Create(depth, 3, 2, kMask));
        ASSERT_TRUE(picture.FillRect(1, 0, 1, 1, 0x123456));
        ASSERT_TRUE(picture.FillRect(2, 1, 1, 1, 0xC0C0C1));
        const QImage opaque = ToQImage(picture);
        const QImage masked = ToQImage(picture, kMask);
        ASSERT_EQ(opaque.size(), QSize(3, 2));
        ASSERT_EQ(masked.size(), QSize(3, 2));
        EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
        EXPECT_EQ(masked.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const QRgb rgb = picture.GetPixel(x, y) & 0xFFFFFF;
                EXPECT_EQ(opaque.pixel(x, y), 0xFF000000u | rgb) << x << "," << y;
                EXPECT_EQ(masked.pixel(x, y), rgb == kMask ? 0u : 0xFF000000u | rgb) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(ToQImage(RasterImage{}).isNull());
    EXPECT_TRUE(ToQImage(RasterImage{}, kMask).isNull());
}

}  // namespace
}  // namespace wirbelix

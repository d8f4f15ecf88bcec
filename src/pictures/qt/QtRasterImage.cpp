#include "pictures/qt/QtRasterImage.h"

#include <optional>

#include "pictures/RasterImage.h"

namespace wirbelix {

namespace {

QImage Convert(const RasterImage& picture, std::optional<std::uint32_t> mask) {
    if (picture.empty()) return {};
    QImage image(static_cast<int>(picture.width()), static_cast<int>(picture.height()),
                 mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.ReadRow32(y);  // blue, green, red, alpha
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < picture.width(); ++x) {
            const QRgb rgb = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
            out[x] = mask && (rgb & 0xFFFFFF) == *mask ? 0 : rgb;
        }
    }
    return image;
}

}  // namespace

QImage ToQImage(const RasterImage& picture) { return Convert(picture, std::nullopt); }

QImage ToQImage(const RasterImage& picture, std::uint32_t maskColour) { return Convert(picture, maskColour); }

}  // namespace wirbelix

/*
 * Encodes text as a QR symbol with libqrencode and paints it into a one-bit image, scaling each
 * module to a square of pixels and adding a four-module white border.
 */
#include "remote/qt/PhoneQrCode.h"

#include <qrencode.h>

#include <memory>

namespace wirbelix {

QImage PhoneQrCode(const std::string& text, int moduleSize) {
    // Empty text or a module size below 1 gives a null image.
    if (text.empty() || moduleSize < 1) return {};
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code) return {};
    constexpr int kQuietZone = 4;
    // For example, a 25-module symbol becomes 33 modules with the border, which is 132 pixels at
    // moduleSize 4.
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Index 0 is white, so the border and the light modules need no drawing.
    image.fill(0);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (!(code->data[y * code->width + x] & 1)) continue;  // bit 0: a dark module
            for (int dy = 0; dy < moduleSize; ++dy)
                for (int dx = 0; dx < moduleSize; ++dx)
                    image.setPixel((x + kQuietZone) * moduleSize + dx, (y + kQuietZone) * moduleSize + dy, 1);
        }
    }
    return image;
}

}  // namespace wirbelix

// The game's pictures as Qt images: the one conversion of a RasterImage (any depth) into a
// QImage of 32-bit pixels, for the toolbar, the buttons and the picture dialog's previews.
//
// Thread contract: none beyond the picture's own; the result is a copy.
#pragma once

#include <QImage>
#include <cstdint>

namespace wirbelix {

class RasterImage;

// An opaque copy (Format_RGB32); a null image for an empty picture.
QImage ToQImage(const RasterImage& picture);

// A copy in which every pixel of the mask colour (0xRRGGBB) is transparent and the others are
// opaque (Format_ARGB32): the light grey background of the toolbar's and the buttons' bitmaps.
// A null image for an empty picture.
QImage ToQImage(const RasterImage& picture, std::uint32_t maskColour);

}  // namespace wirbelix

// StarColumn: the rows of one player's star column and the star picture drawn in them.
//
// A bar column holds up to kStarRows rows of star cells, stacked from the bottom. While the rows
// of the lit stars fit the view's height, every row is the preset's row height and the star is
// the preset's picture. Where they do not fit (a low window, many stars), every row of that
// column is lowered to the view's height divided by the rows of its lit stars, and the star is
// scaled down by the same ratio, so that each lit star shows whole and none is cut off at the
// top. The scaled star is made once, when the column's row height changes (RasterImage::Resample,
// smooth, 32-bit with alpha), and kept; a frame never scales a picture.
//
// The column also remembers the row height it was last drawn with: when that changes, every
// star moves, and the frame step repaints the whole column.
//
// Thread contract: window thread only (the frame step and the star-size commands).
#pragma once

#include "pictures/RasterImage.h"

namespace wirbelix {

class StarColumn {
public:
    // The row height for `lit` stars in rows of `columns` cells: presetRowHeight when the rows
    // of the lit stars (at most kStarRows) fit viewHeight, otherwise viewHeight divided by those
    // rows (rounded down, at least 1).
    static int RowHeight(int lit, int columns, int presetRowHeight, int viewHeight);

    // The star to draw in rows rowHeight high: `preset` itself when rowHeight is not below
    // presetRowHeight, otherwise a copy scaled by rowHeight / presetRowHeight (both sides
    // rounded down; empty when a side would be 0).
    const RasterImage& Star(const RasterImage& preset, int presetRowHeight, int rowHeight);

    // The preset's star picture changed: the scaled copy is made again when next asked for.
    void Forget();

    // The row height the column was last drawn with; 0 before it was drawn.
    int drawnRowHeight() const { return drawnRowHeight_; }
    void SetDrawnRowHeight(int rowHeight) { drawnRowHeight_ = rowHeight; }

private:
    RasterImage scaled_;
    int scaledFor_ = 0;  // row height scaled_ was made for; 0 none
    int drawnRowHeight_ = 0;
};

}  // namespace wirbelix

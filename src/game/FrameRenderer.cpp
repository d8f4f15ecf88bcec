// The frame renderer's set-up: its size, the star presets, the pictures it is given, and what
// it tells of its layout. The drawing itself is in FrameStep.cpp.
#include "game/FrameRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wirbelix {

namespace {

// Bitmap resources of the three star pictures (large, medium, small).
constexpr int kStarBitmaps[3] = {149, 150, 151};

}  // namespace

FrameRenderer::FrameRenderer() { std::memset(m_StarDrawn, 0xFF, sizeof m_StarDrawn); }

void FrameRenderer::OnSize(int width, int height) {
    // The next frame draws the separators and the centre whole; of the bar columns, the cells'
    // rows leave a few pixels at their right, which stay black.
    m_PictureWindow.OnSize(width, height);
    RasterImage& B = m_PictureWindow.backBuffer();
    const int C = std::min(m_ColumnWidth, width);
    B.FillRect(0, 0, C, height, 0);
    B.FillRect(width - C, 0, C, height, 0);
    m_Width = width;
    m_Height = height;
    RedrawAll();
}

void FrameRenderer::RedrawAll() {
    std::memset(m_StarDrawn, 0xFF, sizeof m_StarDrawn);
    m_BordersDrawn = 0;
}

void FrameRenderer::LoadStarPictures() {
    RasterImage* star[3] = {&m_StarLarge, &m_StarMedium, &m_StarSmall};
    for (int i = 0; i < 3; ++i) star[i]->LoadBitmapResource(kStarBitmaps[i]);
}

const RasterImage& FrameRenderer::StarPicture(int starPicture) const {
    return starPicture == 1 ? m_StarMedium : starPicture == 2 ? m_StarSmall : m_StarLarge;
}

void FrameRenderer::SetStarPreset(int starPicture, int columnWidth, int starCellHeight, int starColumns,
                                  double ratio) {
    const RasterImage& star = StarPicture(starPicture);
    if (star.empty()) {
        m_StarImage.Clear();
    } else if (ratio == 1.0) {
        m_StarImage.Copy(star);
    } else {
        m_StarImage.Resample(star, static_cast<int>(std::lround(star.width() * ratio)),
                             static_cast<int>(std::lround(star.height() * ratio)), RESAMPLE_SMOOTH | RESAMPLE_TO_32);
    }
    m_ColumnWidth = static_cast<int>(std::lround(columnWidth * ratio));
    m_StarCellHeight = static_cast<int>(std::lround(starCellHeight * ratio));
    m_StarColumns = starColumns;
    for (StarColumn& column : m_StarColumn) column.Forget();
}

FrameRenderer::Layout FrameRenderer::CurrentLayout() const {
    Layout l;
    l.width = m_Width;
    l.height = m_Height;
    l.bordersDrawn = m_BordersDrawn;
    l.layoutValid = m_LayoutValid;
    l.rotorOverhang = m_RotorOverhang;
    l.backgroundX = m_BackgroundX;
    l.backgroundY = m_BackgroundY;
    l.scaleNum = m_ScaleNum;
    l.scaleDen = m_ScaleDen;
    l.pivotScreenX = m_PivotScreenX;
    l.pivotScreenY = m_PivotScreenY;
    l.rotorPivotX = m_RotorPivotX;
    l.rotorPivotY = m_RotorPivotY;
    l.drawnAngle = m_DrawnAngle;
    l.drawnDegrees = m_DrawnDegrees;
    l.drawnBetween = m_DrawnBetween;
    l.rotorRect = m_RotorRect;
    l.columnWidth = m_ColumnWidth;
    l.starColumns = m_StarColumns;
    l.starCellHeight = m_StarCellHeight;
    return l;
}

}  // namespace wirbelix

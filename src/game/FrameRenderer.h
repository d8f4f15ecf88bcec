// FrameRenderer: the drawing of the game's frames. It owns the picture window and its back
// buffer, the layout of the bar columns, separators and centre area, the star pictures and what
// was last drawn of each player's column, the loaded and scaled pictures and the turned copies
// of the rotor. Every 20 ms the view hands it the game (the spin engine, the star counts and the
// picture numbers in use) and it draws what changed and invalidates exactly those rectangles.
//
// Layout of the back buffer: FrameDrawing.h.
//
// Thread contract: window thread only. It reads the engine through the engine's own operations
// (BarValue, AdvanceSpin, under the game input lock) and its atomic words m_Angle and
// m_BarHeight, which it alone writes.
#pragma once

#include <cstdint>

#include "game/RotorCache.h"
#include "game/StarColumn.h"
#include "pictures/RasterImage.h"
#include "platform/Geometry.h"
#include "ui/PictureWindow.h"

namespace wirbelix {

class SpinEngine;

// The picture numbers a frame is drawn with: the rotor's pivot on the background and in the
// rotor picture (pixels of each) and the rotor's offset (1/131072 turn).
struct PictureNumbers {
    int imageX = 0, imageY = 0;
    int rotorX = 0, rotorY = 0;
    int stepStart = 0;
};

class FrameRenderer {
public:
    // Nothing drawn yet.
    FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The client size changed (back-buffer pixels, both above 0): the back buffer takes the new
    // size and is cleared, and everything is drawn anew by the next frame.
    void OnSize(int width, int height);

    // One frame at `now`: both players' bars and stars, the spin's angle and end (the engine's
    // AdvanceSpin), the separators, the layout of the centre area and the rotor.
    void DrawFrame(SpinEngine& engine, const std::uint8_t stars[2], const PictureNumbers& numbers,
                   std::uint32_t now);

    // Everything is drawn anew by the next frame (the stars, the separators, the layout).
    void RedrawAll();

    // ---- Layout (back-buffer pixels) ------------------------------------------------------
    int m_Width = 0, m_Height = 0;
    int m_BordersDrawn = 0;
    int m_LayoutValid = 0;
    int m_RotorOverhang = 0;  // the rotor may reach past the background: clear beside it
    int m_BackgroundX = 0, m_BackgroundY = 0;
    int m_ScaleNum = 1, m_ScaleDen = 1;
    int m_PivotScreenX = 0, m_PivotScreenY = 0;
    int m_RotorPivotX = 0, m_RotorPivotY = 0;
    int m_DrawnAngle = -1;  // angle as last drawn; -1 forces a redraw
    Rect m_RotorRect;

    // ---- Stars and bars -------------------------------------------------------------------
    std::uint8_t m_StarDrawn[64];  // 2 x slot + player; 0 unlit, 1 lit, 0xFF not yet drawn
    int m_StarColumns = 1;
    int m_ColumnWidth = 136;
    int m_StarCellHeight = 136;

    // ---- Pictures -------------------------------------------------------------------------
    RasterImage m_StarLarge, m_StarMedium, m_StarSmall;  // bitmaps 149, 150, 151
    RasterImage m_StarImage;        // the star of the current preset
    StarColumn m_StarColumn[2];     // each player's star rows, lowered where the stars need it
    RasterImage m_Background;       // background as loaded
    RasterImage m_Rotor;            // rotor as loaded
    RasterImage m_ScaledBackground; // fitted to the centre area
    RasterImage m_ScaledRotor;      // scaled by the same ratio, 32-bit with alpha
    RotorCache m_RotorCache;        // turned copies of m_ScaledRotor, one per whole degree
    unsigned m_PicturesLoaded = 0;  // counts loads of the pictures; the layout rebuilds on a change
    unsigned m_PicturesBuilt = ~0u; // m_PicturesLoaded when the scaled pictures were built

    // The view's only child window, which shows the back buffer every frame draws into. Its
    // invalidations go to the host it was created with.
    PictureWindow m_PictureWindow;

private:
    void DrawBarsAndStars(SpinEngine& engine, int player, int stars, std::uint32_t now);
    void DrawSeparators();
    void LayOut(const PictureNumbers& numbers);
    void DrawRotor(int angle, bool laidOut);
    void Invalidate(int x, int y, int width, int height);
};

}  // namespace wirbelix

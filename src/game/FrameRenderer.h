// FrameRenderer: the drawing of the game's frames. It owns the picture window and its back
// buffer, the layout of the bar columns, separators and centre area, the star pictures and what
// was last drawn of each player's column, the loaded and scaled pictures and the turned copies
// of the rotor. Every 20 ms the view hands it the game (the spin engine, the star counts and the
// picture numbers in use) and it draws what changed and invalidates exactly those rectangles.
//
// Layout of the back buffer: FrameDrawing.h.
//
// Thread contract: window thread only. Its fields are its own; the view and the tools reach it
// through the operations below. It reads the engine through the engine's own operations
// (BarValue, AdvanceSpin, under the game input lock) and its atomic words m_Angle and
// m_BarHeight, which it alone writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/PictureDecoder.h"
#include "game/PictureScaler.h"
#include "game/RotorCache.h"
#include "game/StarColumn.h"
#include "pictures/RasterImage.h"
#include "platform/Geometry.h"
#include "ui/PictureWindow.h"

namespace wirbelix {

class SpinEngine;
struct PictureFit;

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
    // The centre area is laid out and the rotor drawn anew by the next frame (the pictures or
    // their numbers changed).
    void Relayout() {
        m_LayoutValid = 0;
        m_DrawnAngle = -1;
    }

    // ---- Smooth motion ("Flüssige Bewegung") ---------------------------------------------------
    // On: while a spin turns the rotor, it is drawn at the motion law's exact angle between
    // whole degrees, turned for the frame with bilinear sampling; at rest (and whenever no spin
    // turns it) it is the whole degree's turned copy, pixel for pixel as with the option off.
    // The game's angle (ticks, rest, sections) stays the engine's whole degree either way. Off
    // (at first): every frame as the whole-degree frames always were.
    void SetSmoothMotion(bool on) {
        if (on == m_SmoothMotion) return;
        m_SmoothMotion = on;
        m_DrawnAngle = -1;  // the next frame draws the rotor by the new rule
    }
    bool SmoothMotion() const { return m_SmoothMotion; }

    // ---- The result ----------------------------------------------------------------------------
    // The section the rotor rests in is lit on the dial (a lighter sector centred on the rotor,
    // as wide as a section) from the next frame on, until the frame at or after `until` or
    // EndHighlight. The frames of a spin are never lit: the view ends the light first.
    void Highlight(int restAngle, int sections, std::uint32_t until);
    void EndHighlight();
    bool Highlighted() const { return m_Highlight.on; }

    // ---- The picture window ---------------------------------------------------------------
    PictureWindow& Window() { return m_PictureWindow; }
    const PictureWindow& Window() const { return m_PictureWindow; }

    // ---- Stars ------------------------------------------------------------------------------
    // Loads the three star pictures (bitmaps 149, 150, 151: large, medium, small).
    void LoadStarPictures();
    // The star-size preset's geometry: star picture 0 large, 1 medium, 2 small; the column
    // width, the height of a star cell and the stars per row, in window pixels. With a pixel
    // ratio above 1 the columns, rows and star are scaled by it, so they keep their size
    // relative to a window whose back buffer has the screen's device pixels.
    void SetStarPreset(int starPicture, int columnWidth, int starCellHeight, int starColumns, double ratio);

    // ---- Pictures -----------------------------------------------------------------------------
    // The background and rotor as loaded; after loading new ones, PicturesLoaded says so (and
    // whether the rotor may reach past the background, which is then cleared beside it).
    // backgroundFile: the file the background was read from, which the renderer may read
    // again: scaling in background, it drops a large background once scaled (it would double
    // the memory of the scaled one) and reads the file again when another size needs it.
    RasterImage& Background() { return m_Background; }
    RasterImage& Rotor() { return m_Rotor; }
    void PicturesLoaded(bool rotorOverhang, const std::string& backgroundFile = {}) {
        ++m_PicturesLoaded;
        m_RotorOverhang = rotorOverhang ? 1 : 0;
        m_BackgroundFile = backgroundFile;
        m_BackgroundWidth = m_Background.width();
        m_BackgroundHeight = m_Background.height();
    }

    // ---- Scaling on a thread of its own ------------------------------------------------------
    // On: a layout that needs the pictures scaled anew asks the PictureScaler and goes on with
    // the scaled pictures it has, centred in the new layout; the frame that finds the new ones
    // finished lays the centre out with them. Pictures just loaded, with nothing scaled of them
    // yet, are scaled at once unless the background is large (above kScaleInBackgroundPixels:
    // the centre stays black until they are ready), so the built-in pictures never wait.
    // Off (at first): every layout scales what it needs at once.
    // On, the user's picture files are read on a thread of their own too (Decoder()).
    void ScaleInBackground(bool on) { m_ScaleInBackground = on; }
    bool ScalingInBackground() const { return m_ScaleInBackground; }
    PictureDecoder& Decoder() { return m_Decoder; }
    static constexpr std::int64_t kScaleInBackgroundPixels = std::int64_t(1) << 21;
    // Waits for the scaling under way, if any, and forgets it: called before the loaded
    // pictures (Background(), Rotor()) are changed.
    void WaitForScaling();
    // A scaling is asked for or under way (for tests and measurements).
    bool Scaling() { return m_Scaler.Busy(); }

    // ---- What was drawn (for tools, measurements and tests) -------------------------------
    // The layout as the last frames made it (back-buffer pixels).
    struct Layout {
        int width = 0, height = 0;  // the back buffer
        int bordersDrawn = 0;       // the separators are drawn
        int layoutValid = 0;        // the centre area is laid out
        int rotorOverhang = 0;      // the rotor may reach past the background
        int backgroundX = 0, backgroundY = 0;    // the scaled background's place
        int scaleNum = 1, scaleDen = 1;          // the pictures' scale
        int pivotScreenX = 0, pivotScreenY = 0;  // the rotor's pivot on the back buffer
        int rotorPivotX = 0, rotorPivotY = 0;    // the pivot in the scaled rotor
        int drawnAngle = -1;                     // the rotor's angle as last drawn
        double drawnDegrees = -1.0;              // the same with its fraction (smooth motion)
        bool drawnBetween = false;               // drawn between whole degrees, turned for the frame
        Rect rotorRect;                          // where the rotor was last drawn
        int columnWidth = 0, starColumns = 0, starCellHeight = 0;
    };
    Layout CurrentLayout() const;
    int Height() const { return m_Height; }
    bool Sized() const { return m_Width != 0 && m_Height != 0; }  // OnSize has given it a size
    const RasterImage& Background() const { return m_Background; }
    const RasterImage& ScaledBackground() const { return m_ScaledBackground; }
    const RasterImage& ScaledRotor() const { return m_ScaledRotor; }
    const RasterImage& StarImage() const { return m_StarImage; }
    const RasterImage& StarPicture(int starPicture) const;  // 0 large, 1 medium, 2 small
    // The turned copies of the scaled rotor (a measurement may set their budget).
    RotorCache& Rotors() { return m_RotorCache; }
    const RotorCache& Rotors() const { return m_RotorCache; }

private:
    void DrawBarsAndStars(SpinEngine& engine, int player, int stars, std::uint32_t now);
    void DrawSeparators();
    void LayOut(const PictureNumbers& numbers);
    void FillAroundBackground(int x0, int width);
    // Places the scaled background (bw x bh) in the middle of the centre and the pivot with it.
    void CentreBackground(int centreWidth, int height, std::uint32_t bw, std::uint32_t bh,
                          const PictureNumbers& numbers);
    // Takes the pictures the scaling thread finished, if they are those last asked for.
    void TakeScaledPictures();
    // Asks the scaling thread for the pictures of fit, unless it is making just those.
    void AskForScaledPictures(const PictureFit& fit, const PictureNumbers& numbers);
    // The loaded pictures scaled to fit: the background to its size, the rotor by its ratio.
    PictureScaler::Job ScaleJob(const PictureFit& fit) const;
    void LightSection(const PictureNumbers& numbers);
    // degrees: the exact angle to draw the rotor at, turned for the frame (smooth motion);
    // null: the whole degree's turned copy.
    void DrawRotor(int angle, bool laidOut, const double* degrees = nullptr);
    void Invalidate(int x, int y, int width, int height);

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
    bool m_SmoothMotion = false;   // draw a turning rotor between whole degrees
    bool m_DrawnBetween = false;   // the rotor shown was turned for its frame, at m_DrawnDegrees
    double m_DrawnDegrees = -1.0;
    SpanImage m_FrameRotor;        // the rotor turned for the last frame drawn between degrees
    Rect m_RotorRect;
    std::vector<SpanImage::RowExtent> m_DrawnRows;  // per row of m_RotorRect: the columns the rotor covered

    // ---- Stars and bars -------------------------------------------------------------------
    std::uint8_t m_StarDrawn[64];  // 2 x slot + player; 0 unlit, 1 lit, 0xFF not yet drawn
    int m_StarColumns = 1;
    int m_ColumnWidth = 136;
    int m_StarCellHeight = 136;

    // ---- Pictures -------------------------------------------------------------------------
    RasterImage m_StarLarge, m_StarMedium, m_StarSmall;  // bitmaps 149, 150, 151
    RasterImage m_StarImage;        // the star of the current preset
    StarColumn m_StarColumn[2];     // each player's star rows, lowered where the stars need it
    RasterImage m_Background;       // background as loaded (dropped once scaled: PicturesLoaded)
    std::string m_BackgroundFile;   // where it was read from; empty: not to be read again
    std::uint32_t m_BackgroundWidth = 0, m_BackgroundHeight = 0;  // its size, also once dropped
    RasterImage m_Rotor;            // rotor as loaded
    RasterImage m_ScaledBackground; // fitted to the centre area
    RasterImage m_ScaledRotor;      // scaled by the same ratio, 32-bit with alpha
    RotorCache m_RotorCache;        // turned copies of m_ScaledRotor, one per whole degree
    unsigned m_PicturesLoaded = 0;  // counts loads of the pictures; the layout rebuilds on a change
    unsigned m_PicturesBuilt = ~0u; // m_PicturesLoaded when the scaled pictures were built

    // ---- Scaling on a thread of its own (see ScaleInBackground) ----------------------------
    bool m_ScaleInBackground = false;
    // The centre shows pictures scaled for another layout until the new ones arrive: they may
    // reach past the centre, and nothing of them is drawn beyond it.
    bool m_ForeignLayout = false;
    struct Asked {
        bool valid = false;
        unsigned tag = 0;
        unsigned picturesLoaded = 0;
        int width = 0, height = 0, scaleNum = 1, scaleDen = 1;
        int rotorPivotX = 0, rotorPivotY = 0, stepStart = 0;
    } m_Asked;                      // the pictures last asked of m_Scaler
    PictureScaler m_Scaler;         // after the pictures it reads: it ends first
    PictureDecoder m_Decoder;       // the user's picture files being read

    // The view's only child window, which shows the back buffer every frame draws into. Its
    // invalidations go to the host it was created with.
    PictureWindow m_PictureWindow;

    struct Lit {
        bool on = false;
        int restAngle = 0, sections = 6;
        std::uint32_t until = 0;
    } m_Highlight;

};

}  // namespace wirbelix

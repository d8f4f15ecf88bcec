// The frame step: every 20 ms the view parks the cursor and the renderer draws the bars and stars
// of both players, the spin's angle and end, the separators, the layout of the centre area and
// the rotor into the picture window's back buffer; exactly the rectangles that changed are
// invalidated.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game/FrameDrawing.h"
#include "game/GameView.h"
#include "pictures/PicturePreview.h"
#include "spin/GameRules.h"
#include "platform/TickCount.h"

namespace wirbelix {

namespace {

// Division rounding toward minus infinity (the star placement's halves are rounded down).
int FloorDiv2(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, int c, int d) {
    if (d <= 0) return b;
    std::uint32_t result = b & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ak = static_cast<int>((a >> shift) & 0xFF);
        const int bk = static_cast<int>((b >> shift) & 0xFF);
        // 64-bit product: c x (a - b) stays exact for any bar height.
        const std::int64_t k = bk + static_cast<std::int64_t>(c) * (ak - bk) / d;
        result |= (static_cast<std::uint32_t>(k) & 0xFF) << shift;
    }
    return result;
}

void FrameRenderer::Invalidate(int x, int y, int width, int height) {
    m_PictureWindow.InvalidateImageRect(x, y, width, height, true);
}

void CWirbelixView::OnTimer(int timerId) {
    if (timerId == kFrameTimerId) FrameStep();
}

void CWirbelixView::FrameStep() {
    if (!m_Renderer.Sized() || g_frameBusy.load(std::memory_order_relaxed) != 0) return;
    if (m_Renderer.Decoder().Finished(m_ImagePath, m_RotorPath)) {
        // The user's pictures are read: they take their place (or the built-in pair theirs, the
        // failure told at the end) before the frame, which lays the centre out with them.
        LoadPictures();
        m_Renderer.Relayout();
    }
    g_frameBusy.store(1, std::memory_order_relaxed);

    // Cursor parking: in zoom mode 2 the cursor is kept out of the picture, on the view's last
    // pixel, which lies outside the rectangle (its right edge was reduced by one).
    if (m_CursorMode == 2) {
        if (WindowSystem* ws = CurrentWindowSystem()) {
            const Point p = ws->CursorPos();
            const Rect& r = m_CursorRect;
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                ws->SetCursorPos(Point{r.right, r.bottom - 1});
        }
    }

    EndResultIfANewSpinBegan();  // before the frame: the frames of a spin are never lit
    const std::uint32_t now = GetTickCount();
    m_Renderer.DrawFrame(m_Engine, m_Stars, PictureNumbers{m_ImageX, m_ImageY, m_RotorX, m_RotorY, m_StepStart},
                         now);
    TellRest(now);

    g_frameBusy.store(0, std::memory_order_relaxed);

    // Last, touching nothing of the view afterwards: a message box runs the event loop, in
    // which the window, and with it this view, may be closed.
    const std::string failure = m_Renderer.Decoder().TakeFailure();
    if (!failure.empty())
        if (WindowSystem* ws = CurrentWindowSystem()) ws->ShowMessage(failure, "Fehler", MessageKind::Error);
}

void CWirbelixView::EndResultIfANewSpinBegan() {
    if (!m_ResultShown) return;
    // A new charge, or a spin other than the one whose result is shown (a release quicker than
    // a frame), ends the result's time.
    const int state = g_spinState.load(std::memory_order_acquire);
    if (state == Idle) return;
    if ((state == Spinning1 || state == Spinning2) && m_Engine.Spin().spinEnd == m_ShownSpinEnd) return;
    m_ResultShown = false;
    m_Renderer.EndHighlight();
    for (SpinListener* listener : m_SpinListeners) listener->ChargeBegan();
}

void CWirbelixView::TellRest(std::uint32_t now) {
    const std::optional<SpinResult> rest = m_Engine.TakeRest();
    if (!rest) return;
    m_ResultShown = true;
    m_ShownSpinEnd = m_Engine.Spin().spinEnd;
    if (m_HighlightResult) m_Renderer.Highlight(rest->restAngle, rest->sections, now + kResultLightMs);
    for (SpinListener* listener : m_SpinListeners) listener->SpinRested(*rest);
}

void FrameRenderer::DrawFrame(SpinEngine& engine, const std::uint8_t stars[2], const PictureNumbers& numbers,
                              std::uint32_t now) {
    DrawBarsAndStars(engine, 0, stars[0], now);
    DrawBarsAndStars(engine, 1, stars[1], now);

    const bool spinning = engine.AdvanceSpin(now, engine.BarHeight(1));

    if (m_Highlight.on && static_cast<std::int32_t>(now - m_Highlight.until) >= 0) EndHighlight();
    if (m_ScaleInBackground) TakeScaledPictures();
    bool laidOut = false;
    if (m_BordersDrawn == 0) DrawSeparators();
    if (m_LayoutValid == 0) {
        LayOut(numbers);
        laidOut = true;
    }
    const int angle = engine.Angle();
    if (m_SmoothMotion && spinning) {
        // The exact angle of the same moment; once the swing has ended (or when another spin
        // came in between) the whole degree is drawn.
        const SpinAngle at = engine.SpinAngleAt(now);
        if (!at.swingEnded && at.angle == angle) {
            if (laidOut || m_DrawnAngle == -1 || !m_DrawnBetween || at.degrees != m_DrawnDegrees)
                DrawRotor(angle, laidOut, &at.degrees);
            return;
        }
    }
    // A new layout covered the rotor; a rotor drawn between degrees gives way to the degree's copy.
    if (angle != m_DrawnAngle || laidOut || m_DrawnBetween) DrawRotor(angle, laidOut);
}

void FrameRenderer::DrawBarsAndStars(SpinEngine& engine, int player, int stars, std::uint32_t now) {
    RasterImage& B = m_PictureWindow.backBuffer();
    const int H = m_Height, W = m_Width, C = m_ColumnWidth;
    const int presetRow = m_StarCellHeight > 0 ? m_StarCellHeight : 1;
    const int columns = m_StarColumns > 0 ? m_StarColumns : 1;
    // The preset's rows, or lower ones where the lit stars would not fit the window otherwise.
    StarColumn& column = m_StarColumn[player];
    const int S = StarColumn::RowHeight(stars, columns, presetRow, H);

    const int n = engine.BarValue(player, now, H);
    const int old = engine.BarHeight(player);
    int lo = std::min(n, old), hi = std::max(n, old);

    // Rows of star cells that lie (at least partly) inside the window.
    const int usedRows = std::min(kStarRows, (H + S - 1) / S);
    if (m_LayoutValid == 0 || S != column.drawnRowHeight()) {
        // The whole column, also when its rows changed height: every star moves then.
        lo = 0;
        hi = H;
    } else {
        for (int r = 0; r < usedRows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int j = r * columns + c;
                const std::uint8_t lit = j < stars ? 1 : 0;
                if (lit == m_StarDrawn[2 * j + player]) continue;
                if (lo == hi) {
                    lo = r * S;
                    hi = (r + 1) * S;
                } else {
                    lo = std::min(lo, r * S);
                    hi = std::max(hi, (r + 1) * S);
                }
            }
        }
    }
    if (lo == hi) return;

    const int x0 = player == 0 ? 0 : W - C;
    const int cellWidth = C / columns;
    const RasterImage& star = column.Star(m_StarImage, presetRow, S);
    const int starWidth = static_cast<int>(star.width()), starHeight = static_cast<int>(star.height());
    const std::uint32_t bottomColour = player == 0 ? kBarBottomColour0 : kBarBottomColour1;
    // Bar lines from..to-1 of a column part, in the bar's colours below n and black above.
    auto paintLines = [&](int x, int width, int from, int to) {
        const int barTop = std::min(to, n);
        for (int v = from; v < barTop; ++v)
            B.FillRect(x, H - 1 - v, width, 1, BlendColour(kBarTopColour, bottomColour, v, H));
        const int blackFrom = std::max(from, n);
        if (blackFrom < to) B.FillRect(x, H - to, width, to - blackFrom, kBlack);
    };

    for (int r = 0; r < usedRows; ++r) {
        const int rowLow = r * S, rowHigh = (r + 1) * S;
        if (rowHigh <= lo || rowLow >= hi) continue;
        for (int c = 0; c < columns; ++c) {
            const int x = x0 + c * cellWidth;
            const int j = r * columns + c;
            paintLines(x, cellWidth, rowLow, rowHigh);
            const bool lit = j < stars;
            m_StarDrawn[2 * j + player] = lit ? 1 : 0;
            if (lit) B.BlendAt(star, x + FloorDiv2(cellWidth - starWidth), H - rowHigh + FloorDiv2(S - starHeight));
        }
    }
    const int t = usedRows * S;
    if (t < hi) paintLines(x0, C, t, hi);

    Invalidate(x0, H - hi, C, hi - lo);
    engine.SetBarHeight(player, n);
    column.SetDrawnRowHeight(S);
}

void FrameRenderer::DrawSeparators() {
    RasterImage& B = m_PictureWindow.backBuffer();
    const int H = m_Height, W = m_Width, C = m_ColumnWidth;
    m_BordersDrawn = 1;
    m_LayoutValid = 0;
    m_DrawnAngle = -1;
    for (int k = 0; k < kSeparatorWidth; ++k) B.FillRect(C + k, 0, 1, H, kSeparatorColours[k]);
    Invalidate(C, 0, kSeparatorWidth, H);
    for (int k = 0; k < kSeparatorWidth; ++k)
        B.FillRect(W - C - kSeparatorWidth + k, 0, 1, H, kSeparatorColours[k]);
    Invalidate(W - C - kSeparatorWidth, 0, kSeparatorWidth, H);
}

void FrameRenderer::LayOut(const PictureNumbers& numbers) {
    RasterImage& B = m_PictureWindow.backBuffer();
    const int H = m_Height, W = m_Width, C = m_ColumnWidth;
    m_LayoutValid = 1;
    const int X0 = C + kSeparatorWidth;
    const int Wa = W - 2 * (C + kSeparatorWidth);
    if (Wa <= 0) {
        // No room between the bar columns: the bars alone are drawn, no background or rotor.
        m_RotorRect = Rect{};
        return;
    }
    // Fit the background: only ever reduced, never enlarged, proportions kept (the picture
    // dialog's preview fits by the same rule).
    const PictureFit fit = FitPicture(m_BackgroundWidth, m_BackgroundHeight, Wa, H);
    std::int64_t bw = fit.width, bh = fit.height;
    const bool rescale = bw != m_ScaledBackground.width() || bh != m_ScaledBackground.height() ||
                         m_PicturesBuilt != m_PicturesLoaded || m_ScaledBackground.empty();
    const bool have = m_PicturesBuilt == m_PicturesLoaded && !m_ScaledBackground.empty();
    if (rescale && m_ScaleInBackground &&
        (have || std::int64_t(m_BackgroundWidth) * m_BackgroundHeight > kScaleInBackgroundPixels)) {
        // The scaling thread makes the new pictures; until the frame that finds them, the
        // centre shows those it has, centred with their own scale, or, for a large picture just
        // loaded, stays black.
        AskForScaledPictures(fit, numbers);
        if (!have) {
            m_ScaledBackground.Clear();
            m_ScaledRotor.Clear();
            m_RotorCache.Reset(nullptr, 0, 0, 0);
            m_RotorRect = Rect{};
            m_DrawnRows.clear();
            B.FillRect(X0, 0, Wa, H, kBlack);
            Invalidate(X0, 0, Wa, H);
            return;
        }
        bw = m_ScaledBackground.width();
        bh = m_ScaledBackground.height();
        m_ForeignLayout = true;
        CentreBackground(Wa, H, bw, bh, numbers);
        // It may be larger than the centre now: only the centre shows it.
        FillAroundBackground(X0, Wa);
        B.ComposeWithin(m_ScaledBackground, m_BackgroundX, m_BackgroundY, X0, 0, X0 + Wa, H, 0);
        if (m_Highlight.on) LightSection(numbers);
        Invalidate(X0, 0, Wa, H);
        return;
    }
    if (rescale) {
        m_PicturesBuilt = m_PicturesLoaded;
        // The scaled background is kept as 32-bit pixels, made opaque as Compose makes them on
        // the back buffer: erasing the old rotor every frame is then a copy of rows, not a
        // conversion of each pixel (for the built-in 8-bit picture a palette look-up per pixel).
        m_ScaleNum = fit.num;
        m_ScaleDen = fit.den;
        const std::int64_t num = m_ScaleNum, den = m_ScaleDen;
        PictureScaler::Result scaled;
        PictureScaler::Scale(ScaleJob(fit), scaled);
        m_ScaledBackground = std::move(scaled.background);
        m_ScaledRotor = std::move(scaled.rotor);
        m_RotorPivotX = static_cast<int>(numbers.rotorX * num / den);
        m_RotorPivotY = static_cast<int>(numbers.rotorY * num / den);
        // The turned copies are made as the degrees are first drawn (RotorCache).
        m_RotorCache.Reset(&m_ScaledRotor, m_RotorPivotX, m_RotorPivotY, numbers.stepStart);
    }
    m_ForeignLayout = false;
    // The place of the background and its pivot on the screen, at every layout: a window that
    // only grew taller (or wider, for a picture its height limits) keeps the scaled pictures
    // but centres them anew.
    CentreBackground(Wa, H, bw, bh, numbers);
    FillAroundBackground(X0, Wa);
    B.Compose(m_ScaledBackground, m_BackgroundX, m_BackgroundY, 0);
    if (m_Highlight.on) LightSection(numbers);
    Invalidate(X0, 0, Wa, H);
}

void FrameRenderer::CentreBackground(int centreWidth, int height, std::uint32_t bw, std::uint32_t bh,
                                     const PictureNumbers& numbers) {
    const std::int64_t num = m_ScaleNum, den = m_ScaleDen;
    m_BackgroundX = (centreWidth - static_cast<int>(bw)) / 2 + m_ColumnWidth + kSeparatorWidth;
    m_BackgroundY = (height - static_cast<int>(bh)) / 2;
    m_PivotScreenX = static_cast<int>(numbers.imageX * num / den) + m_BackgroundX;
    m_PivotScreenY = static_cast<int>(numbers.imageY * num / den) + m_BackgroundY;
}

// The centre area x0..x0+width-1 black where the scaled background at its place does not
// cover it (composing it writes every pixel it covers).
void FrameRenderer::FillAroundBackground(int x0, int width) {
    RasterImage& B = m_PictureWindow.backBuffer();
    const int H = m_Height, x1 = x0 + width;
    const int left = std::clamp(m_BackgroundX, x0, x1);
    const int right = std::clamp(m_BackgroundX + static_cast<int>(m_ScaledBackground.width()), left, x1);
    const int top = std::clamp(m_BackgroundY, 0, H);
    const int bottom = std::clamp(m_BackgroundY + static_cast<int>(m_ScaledBackground.height()), top, H);
    if (right == left || bottom == top) {
        B.FillRect(x0, 0, width, H, kBlack);
        return;
    }
    B.FillRect(x0, 0, left - x0, H, kBlack);
    B.FillRect(right, 0, x1 - right, H, kBlack);
    B.FillRect(left, 0, right - left, top, kBlack);
    B.FillRect(left, bottom, right - left, H - bottom, kBlack);
}

void FrameRenderer::AskForScaledPictures(const PictureFit& fit, const PictureNumbers& numbers) {
    Asked asked;
    asked.valid = true;
    asked.picturesLoaded = m_PicturesLoaded;
    asked.width = fit.width;
    asked.height = fit.height;
    asked.scaleNum = fit.num;
    asked.scaleDen = fit.den;
    const std::int64_t num = fit.num, den = fit.den;
    asked.rotorPivotX = static_cast<int>(numbers.rotorX * num / den);
    asked.rotorPivotY = static_cast<int>(numbers.rotorY * num / den);
    asked.stepStart = numbers.stepStart;
    const Asked& a = m_Asked;
    if (a.valid && a.picturesLoaded == asked.picturesLoaded && a.width == asked.width && a.height == asked.height &&
        a.rotorPivotX == asked.rotorPivotX && a.rotorPivotY == asked.rotorPivotY && a.stepStart == asked.stepStart &&
        m_Scaler.Busy())
        return;  // under way
    asked.tag = m_Asked.tag + 1;
    m_Asked = asked;
    PictureScaler::Job request = ScaleJob(fit);
    if (m_Background.empty()) request.background = nullptr;  // dropped once scaled: read again
    request.backgroundFile = m_BackgroundFile;
    request.originalWidth = m_BackgroundWidth;
    request.originalHeight = m_BackgroundHeight;
    request.tag = asked.tag;
    m_Scaler.Request(request);
}

PictureScaler::Job FrameRenderer::ScaleJob(const PictureFit& fit) const {
    const std::int64_t num = fit.num, den = fit.den;
    PictureScaler::Job job;
    job.background = &m_Background;
    job.rotor = &m_Rotor;
    job.backgroundWidth = fit.width;
    job.backgroundHeight = fit.height;
    job.rotorWidth = static_cast<int>(m_Rotor.width() * num / den);
    job.rotorHeight = static_cast<int>(m_Rotor.height() * num / den);
    return job;
}

void FrameRenderer::TakeScaledPictures() {
    std::optional<PictureScaler::Result> result = m_Scaler.Take();
    if (!result || !m_Asked.valid || result->tag != m_Asked.tag || m_Asked.picturesLoaded != m_PicturesLoaded) return;
    // A background file that changed or went since it was read: the pictures shown stay.
    if (!result->read) return;
    m_ScaledBackground = std::move(result->background);
    m_ScaledRotor = std::move(result->rotor);
    m_PicturesBuilt = m_PicturesLoaded;
    m_ScaleNum = m_Asked.scaleNum;
    m_ScaleDen = m_Asked.scaleDen;
    m_RotorPivotX = m_Asked.rotorPivotX;
    m_RotorPivotY = m_Asked.rotorPivotY;
    m_RotorCache.Reset(&m_ScaledRotor, m_RotorPivotX, m_RotorPivotY, m_Asked.stepStart);
    Relayout();  // this frame lays the centre out with them
    // A large background read from a file is read again for another size rather than kept
    // beside its scaled copy.
    if (!m_BackgroundFile.empty() && std::int64_t(m_BackgroundWidth) * m_BackgroundHeight > kScaleInBackgroundPixels)
        m_Background.Clear();
}

void FrameRenderer::WaitForScaling() {
    m_Scaler.Wait();
    m_Asked.valid = false;
}

void FrameRenderer::Highlight(int restAngle, int sections, std::uint32_t until) {
    m_Highlight = Lit{true, restAngle, CheckSections(sections), until};
    m_LayoutValid = 0;  // the next frame lays the centre out anew, lit, with the rotor on top
}

void FrameRenderer::EndHighlight() {
    if (!m_Highlight.on) return;
    m_Highlight.on = false;
    m_LayoutValid = 0;
}

// Lightens the sector of the resting section on the dial: the directions within half a section
// of the rotor's, out to nearly the background's nearest edge from the pivot.
void FrameRenderer::LightSection(const PictureNumbers& numbers) {
    RasterImage& B = m_PictureWindow.backBuffer();
    const int left = m_BackgroundX, top = m_BackgroundY;
    const int right = left + static_cast<int>(m_ScaledBackground.width());
    const int bottom = top + static_cast<int>(m_ScaledBackground.height());
    const int cx = m_PivotScreenX, cy = m_PivotScreenY;
    // A dial fills its picture: its rim lies near the edge, which is left as it is.
    const int radius = std::min({cx - left, right - cx, cy - top, bottom - cy}) * 93 / 100;
    if (radius <= 0) return;
    // The middle direction (counter-clockwise from 12 o'clock, as the rotor is turned) as a
    // screen vector; a point lies in the sector when its angle to it is at most half a section:
    // dot >= |v| cos(half), tested squared.
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    const double middle = (m_Highlight.restAngle + numbers.stepStart * (360.0 / 131072.0)) * kRadiansPerDegree;
    const double half = 3.141592653589793 / m_Highlight.sections;
    const double mx = -std::sin(middle), my = -std::cos(middle);
    const double cosHalf = std::cos(half), cos2 = cosHalf * cosHalf;
    // Only the sector's bounding box is visited: the pivot, its two edges' ends and the ends of
    // the axes that lie inside it.
    int x0 = cx, x1 = cx, y0 = cy, y1 = cy;
    auto include = [&](double a) {
        const int px = cx + static_cast<int>(std::lround(-std::sin(a) * radius));
        const int py = cy + static_cast<int>(std::lround(-std::cos(a) * radius));
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    };
    include(middle - half);
    include(middle + half);
    for (int k = 0; k < 4; ++k) {
        const double axis = k * (3.141592653589793 / 2);
        if (std::cos(axis - middle) >= cosHalf) include(axis);
    }
    // Only the centre: a background of another layout, shown until the new one is scaled, may
    // reach past it into the bar columns.
    const int centreLeft = m_ColumnWidth + kSeparatorWidth, centreRight = m_Width - centreLeft;
    for (int y = std::max(y0, 0); y <= std::min(y1, m_Height - 1); ++y) {
        for (int x = std::max(x0, centreLeft); x < std::min(x1 + 1, centreRight); ++x) {
            const int dx = x - cx, dy = y - cy;
            const int r2 = dx * dx + dy * dy;
            if (r2 > radius * radius || r2 == 0) continue;
            const double dot = dx * mx + dy * my;
            if (dot < 0.0 || dot * dot < r2 * cos2) continue;
            const std::uint32_t c = B.GetPixel(x, y);
            std::uint32_t lit = c & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t k = (c >> shift) & 0xFF;
                lit |= (k + (255 - k) * 2 / 5) << shift;
            }
            B.SetPixel(x, y, lit);
        }
    }
}

void FrameRenderer::DrawRotor(int angle, bool laidOut, const double* degrees) {
    RasterImage& B = m_PictureWindow.backBuffer();
    const int H = m_Height, W = m_Width, C = m_ColumnWidth;
    const int a = angle;
    m_DrawnAngle = a;
    m_DrawnBetween = degrees != nullptr;
    m_DrawnDegrees = degrees ? *degrees : a;
    if (W - 2 * (C + kSeparatorWidth) <= 0 || m_ScaledBackground.empty()) return;  // no centre area

    const int X0 = C + kSeparatorWidth;
    const int backgroundRight = m_BackgroundX + static_cast<int>(m_ScaledBackground.width());
    if (m_RotorOverhang) {
        B.FillRect(X0, 0, m_BackgroundX - X0, H, kBlack);
        B.FillRect(backgroundRight, 0, W - C - kSeparatorWidth - backgroundRight, H, kBlack);
    }
    if (!laidOut) {
        // Erase the old rotor: the scaled background again, but only where the rotor was. The
        // pixels are those of copying the whole background; nothing else differs there. Each
        // row is erased between its first and last drawn pixel: the rest of the rotor's
        // rectangle still shows the background, as the last layout or erasing left it. Only
        // the lit section (which the background does not show) needs the whole rectangle.
        // Only the centre is erased: a background of another layout (see m_ForeignLayout)
        // reaches past it, and the bar columns are not the background's.
        const Rect& r = m_RotorRect;
        const int left = std::max(r.left, X0), right = std::min(r.right, W - X0);
        if (m_Highlight.on || r.IsEmpty() || m_DrawnRows.size() != static_cast<std::size_t>(r.bottom - r.top)) {
            B.ComposeWithin(m_ScaledBackground, m_BackgroundX, m_BackgroundY, left, r.top, right, r.bottom, 0);
        } else {
            for (std::size_t i = 0; i < m_DrawnRows.size(); ++i) {
                const SpanImage::RowExtent e = m_DrawnRows[i];
                if (e.left == e.right) continue;
                const int y = r.top + static_cast<int>(i);
                B.ComposeWithin(m_ScaledBackground, m_BackgroundX, m_BackgroundY, std::max(r.left + e.left, left), y,
                                std::min(r.left + e.right, right), y + 1, 0);
            }
        }
        if (!r.IsEmpty()) m_PictureWindow.InvalidateImageRectR(r, true);
    }
    const SpanImage* image = nullptr;
    int offsetX = 0, offsetY = 0;
    if (degrees) {
        // Between whole degrees: the scaled rotor turned for this frame (the picture's offset
        // added as for the copies).
        offsetX = m_RotorPivotX;
        offsetY = m_RotorPivotY;
        const double units = *degrees * (131072.0 / 360.0) + m_RotorCache.stepStart();
        m_FrameRotor.RotateSmooth(m_ScaledRotor, units, offsetX, offsetY);
        image = &m_FrameRotor;
    } else {
        const RotorCache::Entry& turned = m_RotorCache.At(a);
        image = &turned.image;
        offsetX = turned.offsetX;
        offsetY = turned.offsetY;
    }
    const int x = m_PivotScreenX - offsetX;
    const int y = m_PivotScreenY - offsetY;
    if (m_ForeignLayout)
        image->BlendOnto(B, x, y, X0, W - X0);  // a rotor of another layout's scale stays in the centre
    else
        image->BlendOnto(B, x, y);
    m_RotorRect = Rect{x, y, x + static_cast<int>(image->width()), y + static_cast<int>(image->height())};
    m_DrawnRows.resize(image->height());
    for (std::uint32_t i = 0; i < image->height(); ++i) m_DrawnRows[i] = image->Extent(i);
    if (!m_RotorRect.IsEmpty()) m_PictureWindow.InvalidateImageRectR(m_RotorRect, true);
}

}  // namespace wirbelix

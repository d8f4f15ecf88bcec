#include "game/SpanImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "pictures/FixedSin.h"
#include "platform/LittleEndian.h"

namespace wirbelix {

namespace {

// Division rounded toward minus infinity and toward plus infinity (d != 0, either sign).
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// The columns j (narrowing [lo, hi]) for which 0 <= a + j x d < limit.
void NarrowTo(std::int64_t a, std::int64_t d, std::int64_t limit, std::int64_t& lo, std::int64_t& hi) {
    if (d == 0) {
        if (a < 0 || a >= limit) hi = lo - 1;
        return;
    }
    if (d > 0) {
        lo = std::max(lo, CeilDiv(-a, d));
        hi = std::min(hi, FloorDiv(limit - 1 - a, d));
    } else {
        lo = std::max(lo, CeilDiv(limit - 1 - a, d));
        hi = std::min(hi, FloorDiv(-a, d));
    }
}

// One row of a picture on its way into spans, shared by every image made on this thread.
std::vector<std::uint32_t>& RowScratch(std::uint32_t width) {
    thread_local std::vector<std::uint32_t> row;
    if (row.size() < width) row.resize(width);
    return row;
}

}  // namespace

SpanImage::SpanImage() = default;
SpanImage::~SpanImage() = default;
SpanImage::SpanImage(SpanImage&&) noexcept = default;
SpanImage& SpanImage::operator=(SpanImage&&) noexcept = default;

void SpanImage::Clear() {
    width_ = height_ = 0;
    rowFirst_.assign(1, 0);
    extents_.clear();
    spans_.clear();
    pixels_.clear();
    picture_.reset();
}

void SpanImage::Begin(std::uint32_t width, std::uint32_t height) {
    Clear();
    width_ = width;
    height_ = height;
    rowFirst_.reserve(std::size_t(height) + 1);
    extents_.reserve(height);
}

void SpanImage::AddRuns(const std::uint32_t* row, std::int32_t x, std::int32_t count) {
    // Runs of opaque pixels and runs of partly transparent ones become spans of their own, so
    // that blending copies the opaque ones as they are.
    std::int32_t k = 0;
    while (k < count) {
        const std::uint32_t alpha = row[k] >> 24;
        if (alpha == 0) {
            ++k;
            continue;
        }
        const std::int32_t start = k;
        if (alpha == 255) {
            while (k < count && (row[k] >> 24) == 255) ++k;
        } else {
            while (k < count && (row[k] >> 24) != 0 && (row[k] >> 24) != 255) ++k;
        }
        spans_.push_back(Span{x + start, k - start, static_cast<std::uint32_t>(pixels_.size()), alpha == 255 ? 1u : 0u});
        pixels_.insert(pixels_.end(), row + start, row + k);
    }
}

void SpanImage::EndRow() {
    const std::uint32_t first = rowFirst_.back();
    const auto end = static_cast<std::uint32_t>(spans_.size());
    RowExtent e;
    if (end > first) {
        e.left = spans_[first].x;
        e.right = spans_[end - 1].x + spans_[end - 1].length;
    }
    extents_.push_back(e);
    rowFirst_.push_back(end);
}

std::size_t SpanImage::bytes() const {
    return pixels_.capacity() * sizeof(std::uint32_t) + spans_.capacity() * sizeof(Span) +
           rowFirst_.capacity() * sizeof(std::uint32_t) + extents_.capacity() * sizeof(RowExtent);
}

bool SpanImage::Assign(const RasterImage& picture) {
    if (picture.empty() || picture.bitsPerPixel() != 32 || picture.width() == 0 || picture.height() == 0) {
        Clear();
        return false;
    }
    Begin(picture.width(), picture.height());
    std::vector<std::uint32_t>& row = RowScratch(width_);
    for (std::uint32_t y = 0; y < height_; ++y) {
        std::memcpy(row.data(), picture.Row(y), std::size_t(width_) * 4);
        AddRuns(row.data(), 0, static_cast<std::int32_t>(width_));
        EndRow();
    }
    return true;
}

bool SpanImage::Rotate(const RasterImage& source, int angle, int& pivotX, int& pivotY) {
    const std::int64_t W = source.width(), H = source.height();
    if (source.bitsPerPixel() != 32 || W > 4096 || H > 4096 || source.empty() || W == 0 || H == 0) {
        Clear();
        return false;
    }
    // The geometry of RasterImage::Rotate, so the copies are its pixels.
    TurnGeometry g;
    if (!TurnGeometryOf(W, H, std::int64_t(pivotX) * 4, std::int64_t(pivotY) * 4, angle, g)) {
        Clear();
        return false;
    }
    const std::int64_t minX = g.minX, minY = g.minY;
    Begin(static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.height));

    // Inverse mapping: the centre of target pixel (j, i) turned back gives the source position
    // in 1/65536 quarter pixels (source pixel = position >> 18). Per row only the columns whose
    // position lies inside the source are visited.
    std::int64_t x0 = g.x0, y0 = g.y0;
    const std::int64_t dxCol = g.dxCol, dyCol = g.dyCol, dxRow = g.dxRow, dyRow = g.dyRow;
    const std::int64_t limitX = W << 18, limitY = H << 18;
    const std::uint8_t* srcTop = source.rowZero();
    const std::ptrdiff_t srcStride = source.stride();
    std::uint32_t* row = RowScratch(width_).data();
    for (std::uint32_t i = 0; i < height_; ++i, x0 += dxRow, y0 += dyRow) {
        std::int64_t lo = 0, hi = std::int64_t(width_) - 1;
        NarrowTo(x0, dxCol, limitX, lo, hi);
        NarrowTo(y0, dyCol, limitY, lo, hi);
        if (lo <= hi) {
            std::int64_t X = x0 + lo * dxCol, Y = y0 + lo * dyCol;
            const auto count = static_cast<std::int32_t>(hi - lo + 1);
            for (std::int32_t k = 0; k < count; ++k, X += dxCol, Y += dyCol) {
                const auto sx = static_cast<std::uint64_t>(X >> 18);
                const auto sy = static_cast<std::uint64_t>(Y >> 18);
                // The columns were chosen inside the source; the test only guards the reading.
                row[k] = (sx < std::uint64_t(W) && sy < std::uint64_t(H))
                             ? Load32(srcTop - std::ptrdiff_t(sy) * srcStride + sx * 4)
                             : 0;
            }
            AddRuns(row, static_cast<std::int32_t>(lo), count);
        }
        EndRow();
    }
    pivotX = static_cast<int>(-(minX / 4));
    pivotY = static_cast<int>(-(minY / 4));
    return true;
}

bool SpanImage::RotateSmooth(const RasterImage& source, double angle, int& pivotX, int& pivotY) {
    const std::int64_t W = source.width(), H = source.height();
    if (source.bitsPerPixel() != 32 || W > 4096 || H > 4096 || source.empty() || W == 0 || H == 0 ||
        !std::isfinite(angle)) {
        Clear();
        return false;
    }
    // The geometry of Rotate, in doubles: quarter pixels relative to the pivot, the extent from
    // the turned corners, target pixel j of the extent sampling at quarter position minX + 2 + 4j
    // turned back. So a frame between degrees sits where the whole-degree copies sit, and at
    // quarter turns draws exactly their pixels. One more column and row on each side hold the
    // soft edge the sampling gives.
    const double turn = std::fmod(angle, double(kAngleUnitsPerTurn)) * (6.283185307179586 / kAngleUnitsPerTurn);
    const double s = std::sin(turn), c = std::cos(turn);
    const double qx = 4.0 * pivotX, qy = 4.0 * pivotY;
    const double cx = -qx - 2, cy = -qy - 2;
    double loX = 1e300, hiX = -1e300, loY = 1e300, hiY = -1e300;
    for (const double X : {cx, cx + 4.0 * double(W)}) {
        for (const double Y : {cy, cy + 4.0 * double(H)}) {
            const double xr = c * X + s * Y, yr = -s * X + c * Y;
            loX = std::min(loX, xr), hiX = std::max(hiX, xr);
            loY = std::min(loY, yr), hiY = std::max(hiY, yr);
        }
    }
    if (hiX - loX > 4.0 * 8190 || hiY - loY > 4.0 * 8190) {
        Clear();
        return false;
    }
    // Rounded down as Rotate's fixed point does; the sine's last bits (cos 90 degrees is 6e-17,
    // not 0) must not push a whole quarter position one down.
    auto down = [](double q) { return static_cast<std::int64_t>(std::floor(q + 1e-6)); };
    const std::int64_t minX = down(loX), maxX = down(hiX), minY = down(loY), maxY = down(hiY);
    const std::int64_t rw = ((maxX - minX + 3) >> 2) + 2, rh = ((maxY - minY + 3) >> 2) + 2;
    Begin(static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh));

    // Source positions with pixel k's centre at k, fixed point with
    // 16 fraction bits; a target pixel is visible only where the position lies within a pixel
    // of the source, so each row visits just the columns between those limits.
    constexpr double kOne = 65536.0;
    const std::int64_t stepX = std::llround(c * kOne), stepY = std::llround(s * kOne);
    const std::uint8_t* srcTop = source.rowZero();
    const std::ptrdiff_t srcStride = source.stride();
    auto tap = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= W || y >= H) return 0;
        return Load32(srcTop - std::ptrdiff_t(y) * srcStride + x * 4);
    };
    std::uint32_t* row = RowScratch(width_).data();
    for (std::uint32_t i = 0; i < height_; ++i) {
        // Column 0 and row i (the margin is column and row 0) in quarter pixels from the pivot.
        const double u = double(minX) + 2 - 4, v = double(minY) + 2 + 4 * (double(i) - 1);
        // Rotate takes the source pixel whose quarter position floors to the sample's; sampled
        // here as the centre of that pixel, which keeps quarter turns exact.
        const double sx0 = (c * u - s * v + qx) / 4, sy0 = (s * u + c * v + qy) / 4;
        // Columns j with -1 < sx0 + c j < W and -1 < sy0 + s j < H, widened by one for rounding.
        double lo = 0.0, hi = double(width_) - 1;
        auto narrow = [&](double a, double d, double limit) {
            if (std::fabs(d) < 1e-12) {
                if (a <= -1.0 || a >= limit) hi = lo - 1;
                return;
            }
            double j0 = (-1.0 - a) / d, j1 = (limit - a) / d;
            if (j0 > j1) std::swap(j0, j1);
            lo = std::max(lo, std::floor(j0) - 1), hi = std::min(hi, std::ceil(j1) + 1);
        };
        narrow(sx0, c, double(W));
        narrow(sy0, s, double(H));
        if (lo <= hi) {
            const auto first = static_cast<std::int32_t>(lo);
            const auto count = static_cast<std::int32_t>(hi - lo + 1);
            std::int64_t X = std::llround((sx0 + c * first) * kOne), Y = std::llround((sy0 + s * first) * kOne);
            for (std::int32_t k = 0; k < count; ++k, X += stepX, Y += stepY) {
                const std::int64_t x = X >> 16, y = Y >> 16;
                const std::uint32_t fx = static_cast<std::uint32_t>((X >> 8) & 0xFF);
                const std::uint32_t fy = static_cast<std::uint32_t>((Y >> 8) & 0xFF);
                std::uint32_t p[4];
                if (x >= 0 && y >= 0 && x + 1 < W && y + 1 < H) {
                    const std::uint8_t* at = srcTop - std::ptrdiff_t(y) * srcStride + x * 4;
                    p[0] = Load32(at), p[1] = Load32(at + 4);
                    p[2] = Load32(at - srcStride), p[3] = Load32(at - srcStride + 4);
                } else {
                    p[0] = tap(x, y), p[1] = tap(x + 1, y), p[2] = tap(x, y + 1), p[3] = tap(x + 1, y + 1);
                }
                const std::uint32_t a0 = p[0] >> 24;
                if (a0 == p[1] >> 24 && a0 == p[2] >> 24 && a0 == p[3] >> 24) {
                    // Around the pointer (alpha 0) and inside it (one alpha for all four, as an
                    // opaque or evenly translucent pointer has): the alphas cancel out of the
                    // weighing, the colours mix as they are, two channels at a time.
                    if (a0 == 0) {
                        row[k] = 0;
                        continue;
                    }
                    auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
                        const std::uint32_t g = 256 - f;
                        const std::uint32_t rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f + 0x00800080) >> 8) & 0x00FF00FF;
                        const std::uint32_t gr = (((a & 0x0000FF00) * g + (b & 0x0000FF00) * f + 0x00008000) >> 8) & 0x0000FF00;
                        return rb | gr;
                    };
                    row[k] = (a0 << 24) | mix(mix(p[0], p[1], fx), mix(p[2], p[3], fx), fy);
                    continue;
                }
                const std::uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
                // The soft edge: colours weighed by weight x alpha, then divided by the alpha, so
                // transparent neighbours add no dark fringe. Each weight x alpha is below 2^24,
                // exact as a float.
                float wa[4], alpha = 0;
                for (int t = 0; t < 4; ++t) alpha += wa[t] = float(w[t] * (p[t] >> 24));
                const auto a = static_cast<std::uint32_t>(alpha * (1.0f / 65536) + 0.5f);
                if (a == 0) {
                    row[k] = 0;
                    continue;
                }
                const float scale = 1.0f / alpha;
                std::uint32_t out = a << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    float sum = 0;
                    for (int t = 0; t < 4; ++t) sum += wa[t] * float((p[t] >> shift) & 0xFF);
                    out |= std::min(255u, static_cast<std::uint32_t>(sum * scale + 0.5f)) << shift;
                }
                row[k] = out;
            }
            AddRuns(row, first, count);
        }
        EndRow();
    }
    pivotX = static_cast<int>(-(minX / 4)) + 1;
    pivotY = static_cast<int>(-(minY / 4)) + 1;
    return true;
}

bool SpanImage::BlendOnto(RasterImage& target, int x, int y) const {
    if (empty()) return false;
    if (target.bitsPerPixel() != 32) return target.BlendAt(Picture(), x, y);
    return BlendOnto(target, x, y, 0, target.width());
}

bool SpanImage::BlendOnto(RasterImage& target, int x, int y, std::int64_t fromColumn, std::int64_t toColumn) const {
    if (empty() || target.bitsPerPixel() != 32) return false;
    if (target.empty() || target.width() == 0 || target.height() == 0) return false;
    const std::int64_t tw = target.width(), th = target.height();
    const std::int64_t firstColumn = std::max<std::int64_t>(0, fromColumn), endColumn = std::min(tw, toColumn);
    // The placement rule of BlendAt: wholly outside is invalid.
    if (x >= tw || y >= th || x + std::int64_t(width_) <= 0 || y + std::int64_t(height_) <= 0) return false;
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t(y));
    const std::int64_t endRow = std::min<std::int64_t>(height_, th - y);
    for (std::int64_t i = firstRow; i < endRow; ++i) {
        const auto r = static_cast<std::uint32_t>(i);
        const RowExtent e = extents_[r];
        if (e.left == e.right) continue;
        std::uint8_t* out = target.Row(static_cast<std::uint32_t>(y + i));
        for (const Span* sp = SpansBegin(r); sp != SpansEnd(r); ++sp) {
            std::int64_t from = std::int64_t(x) + sp->x, to = from + sp->length;
            const std::uint32_t* in = pixels_.data() + sp->first;
            if (from < firstColumn) {
                in += firstColumn - from;
                from = firstColumn;
            }
            to = std::min(to, endColumn);
            if (to <= from) continue;
            if (sp->opaque) {
                // An opaque pixel over any target is the source pixel itself.
                std::memcpy(out + std::size_t(from) * 4, in, std::size_t(to - from) * 4);
                continue;
            }
            for (std::int64_t k = from; k < to; ++k, ++in) {
                std::uint8_t* p = out + std::size_t(k) * 4;
                Store32(p, BlendPixel(*in, Load32(p)));
            }
        }
    }
    return true;
}

const RasterImage& SpanImage::Picture() const {
    if (picture_) return *picture_;
    picture_ = std::make_unique<RasterImage>();
    if (empty() || !picture_->Create(32, static_cast<int>(width_), static_cast<int>(height_), 0)) return *picture_;
    for (std::uint32_t r = 0; r < height_; ++r) {
        std::uint8_t* out = picture_->Row(r);
        for (const Span* sp = SpansBegin(r); sp != SpansEnd(r); ++sp)
            std::memcpy(out + std::size_t(sp->x) * 4, pixels_.data() + sp->first, std::size_t(sp->length) * 4);
    }
    return *picture_;
}

}  // namespace wirbelix

#include "game/SpanImage.h"

#include <algorithm>
#include <climits>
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

// Source over target with the source's alpha, the formula of RasterImage::BlendAt:
// A = sA + 1, B = 257 - A; a target without alpha (0) takes the source as it is.
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t t) {
    const std::uint32_t sA = s >> 24, tA = t >> 24;
    if (tA == 0) return s;
    const std::uint32_t A = sA + 1, B = 257 - A;
    const std::uint32_t rb = (((s & 0x00FF00FF) * A + (t & 0x00FF00FF) * B) >> 8) & 0x00FF00FF;
    const std::uint32_t g = (((s & 0x0000FF00) * A + (t & 0x0000FF00) * B) >> 8) & 0x0000FF00;
    const std::uint32_t a = tA == 255 ? 255 : (tA * B + sA * A) >> 8;
    return rb | g | (a << 24);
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
    // The geometry of RasterImage::Rotate: quarter pixels relative to the pivot, which is the
    // centre of its pixel; the corners turned by the negative angle give the extent.
    const std::int64_t qx = std::int64_t(pivotX) * 4, qy = std::int64_t(pivotY) * 4;
    const std::int64_t cx = -qx - 2, cy = -qy - 2;
    const int a = angle & (kAngleUnitsPerTurn - 1);
    const std::int64_t sa = FixedSin(-a), ca = FixedSin(32768 - a);
    std::int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (const std::int64_t X : {cx, cx + 4 * W}) {
        for (const std::int64_t Y : {cy, cy + 4 * H}) {
            const std::int64_t xr = (ca * X - sa * Y) >> 16;
            const std::int64_t yr = (sa * X + ca * Y) >> 16;
            minX = std::min(minX, xr);
            maxX = std::max(maxX, xr);
            minY = std::min(minY, yr);
            maxY = std::max(maxY, yr);
        }
    }
    const std::int64_t rw = (maxX - minX + 3) >> 2, rh = (maxY - minY + 3) >> 2;
    if (rw > 8192 || rh > 8192) {
        Clear();
        return false;
    }
    Begin(static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh));

    // Inverse mapping: the centre of target pixel (j, i) turned back gives the source position
    // in 1/65536 quarter pixels (source pixel = position >> 18). Per row only the columns whose
    // position lies inside the source are visited.
    const std::int64_t s = FixedSin(a), c = FixedSin(a + 32768);
    const std::int64_t u0 = minX + 2, v0 = minY + 2;
    std::int64_t x0 = c * u0 - s * v0 + qx * 65536;
    std::int64_t y0 = s * u0 + c * v0 + qy * 65536;
    const std::int64_t dxCol = 4 * c, dyCol = 4 * s, dxRow = -4 * s, dyRow = 4 * c;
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

bool SpanImage::BlendOnto(RasterImage& target, int x, int y) const {
    if (empty()) return false;
    if (target.bitsPerPixel() != 32) return target.BlendAt(Picture(), x, y);
    if (target.empty() || target.width() == 0 || target.height() == 0) return false;
    const std::int64_t tw = target.width(), th = target.height();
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
            if (from < 0) {
                in += -from;
                from = 0;
            }
            to = std::min(to, tw);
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

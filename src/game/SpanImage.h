// SpanImage: a 32-bit picture with alpha kept as its visible runs per row (spans), for a
// picture that is mostly transparent around its shape, as a turned pointer is: drawing it and
// erasing it touch only the pixels it covers, and its memory is that of those pixels.
//
// A pixel is visible when its alpha is above 0; the spans of a row are its visible runs from
// left to right, each with its pixels, cut where opaque pixels (alpha 255) meet partly
// transparent ones: an opaque span is drawn as a copy. Invisible pixels are not kept: as a picture (Picture()),
// they read 0, as a rotation filled with 0 makes them where the source does not reach.
//
// Its turning (Rotate) gives exactly the visible pixels of RasterImage::Rotate with
// ROTATE_NEAREST and fill 0, with the same size and pivot, but visits only the part of each row
// that falls inside the source and writes nothing else. Its blending (BlendOnto) writes exactly
// the pixels RasterImage::BlendAt writes with the full picture.
//
// Memory (bytes()): 4 bytes per visible pixel, 16 per span, 8 per row. Making a new one into an
// object that held another reuses its memory.
//
// Thread contract: one thread at a time (the frame step's window thread); the picture that
// Picture() makes on request is cached inside, so even the const operations are not to be used
// from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/RasterImage.h"

namespace wirbelix {

class SpanImage {
public:
    struct Span {
        std::int32_t x;       // first column
        std::int32_t length;  // pixels, above 0
        std::uint32_t first;  // index of its first pixel in the pixel store
        std::uint32_t opaque; // 1: every pixel has alpha 255; 0: every pixel has alpha 1..254
    };
    // The columns a row's spans cover, from the first span's start to the last one's end;
    // left == right for a row without a visible pixel.
    struct RowExtent {
        std::int32_t left = 0, right = 0;
    };

    SpanImage();
    ~SpanImage();
    SpanImage(SpanImage&&) noexcept;
    SpanImage& operator=(SpanImage&&) noexcept;
    SpanImage(const SpanImage&) = delete;
    SpanImage& operator=(const SpanImage&) = delete;

    // Turns source (a 32-bit picture) by angle (1/131072 turn) about the pivot (pixels) as
    // RasterImage::Rotate(source, angle, ROTATE_NEAREST, pivotX, pivotY, 0) does. On success the
    // pivot arguments hold the pivot in the result; on failure (the cases where Rotate fails)
    // this image is empty, the pivot unchanged, and the answer false. A source of another depth
    // gives an empty image too (its rotation could not be blended).
    bool Rotate(const RasterImage& source, int angle, int& pivotX, int& pivotY);
    // Turns source (a 32-bit picture) by angle (1/131072 turn, with a fraction) about the pivot
    // (pixels) with bilinear sampling, for a rotor drawn between whole degrees: each target
    // pixel's centre is turned back into the source and the four source pixels around it are
    // weighed by their alpha (so transparent neighbours add no dark fringe). The geometry is
    // Rotate's, so the picture sits where the whole-degree turns sit, and at quarter turns the
    // pixels are exactly Rotate's; the result has one more transparent column and row on each
    // side for the soft edge. On success the pivot arguments hold the pivot in the result; on
    // failure (as Rotate) this image is empty.
    bool RotateSmooth(const RasterImage& source, double angle, int& pivotX, int& pivotY);
    // Takes the visible pixels of a 32-bit picture (anything else gives an empty image, false).
    bool Assign(const RasterImage& picture);
    // No pixels, width and height 0; the memory is kept for the next Rotate or Assign.
    void Clear();
    // Claims room for that many visible pixels and spans at once (a hint from a similar image),
    // so that making this one neither copies its store while it grows nor leaves it half empty.
    void Reserve(std::size_t pixels, std::size_t spans) {
        pixels_.reserve(pixels);
        spans_.reserve(spans);
    }
    std::size_t spanCount() const { return spans_.size(); }

    // Blends onto target at (x, y), clipped to it: the same pixels as
    // target.BlendAt(Picture(), x, y). False when BlendAt would be false.
    bool BlendOnto(RasterImage& target, int x, int y) const;
    // The same, writing only the target's columns fromColumn..toColumn-1 (a 32-bit target).
    bool BlendOnto(RasterImage& target, int x, int y, std::int64_t fromColumn, std::int64_t toColumn) const;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // The bytes of the picture as a full 32-bit image (width x 4 x height), as RasterImage tells it.
    std::size_t imageSize() const { return std::size_t(width_) * 4 * height_; }
    // Bytes this object holds for its spans (the memory a cache of them counts).
    std::size_t bytes() const;
    std::size_t visiblePixels() const { return pixels_.size(); }

    RowExtent Extent(std::uint32_t row) const { return extents_[row]; }
    // The spans of row: [begin, end).
    const Span* SpansBegin(std::uint32_t row) const { return spans_.data() + rowFirst_[row]; }
    const Span* SpansEnd(std::uint32_t row) const { return spans_.data() + rowFirst_[row + 1]; }
    const std::uint32_t* Pixels() const { return pixels_.data(); }

    // The whole picture, invisible pixels 0, made on first request and kept until this image
    // changes (for tests, tools and targets BlendOnto does not draw itself).
    const RasterImage& Picture() const;
    operator const RasterImage&() const { return Picture(); }
    const std::uint8_t* pixelBase() const { return Picture().pixelBase(); }

private:
    void Begin(std::uint32_t width, std::uint32_t height);
    // Appends the visible runs of one row's pixels row[0..count) that start at column x.
    void AddRuns(const std::uint32_t* row, std::int32_t x, std::int32_t count);
    void EndRow();

    std::uint32_t width_ = 0, height_ = 0;
    std::vector<std::uint32_t> rowFirst_;  // height + 1 entries: each row's first span
    std::vector<RowExtent> extents_;       // height entries
    std::vector<Span> spans_;
    std::vector<std::uint32_t> pixels_;    // colour words 0xAARRGGBB of the spans, in order
    mutable std::unique_ptr<RasterImage> picture_;  // Picture(), once made
};

}  // namespace wirbelix

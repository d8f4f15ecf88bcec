// The rows of a star column and its star, scaled down where the lit stars do not fit.
#include "game/StarColumn.h"

#include <algorithm>
#include <cstdint>

#include "game/FrameDrawing.h"

namespace wirbelix {

int StarColumn::RowHeight(int lit, int columns, int presetRowHeight, int viewHeight) {
    if (presetRowHeight < 1) presetRowHeight = 1;
    if (columns < 1) columns = 1;
    if (lit <= 0 || viewHeight <= 0) return presetRowHeight;
    const int rows = std::min(kStarRows, (lit + columns - 1) / columns);
    if (static_cast<std::int64_t>(rows) * presetRowHeight <= viewHeight) return presetRowHeight;
    return std::max(1, viewHeight / rows);
}

const RasterImage& StarColumn::Star(const RasterImage& preset, int presetRowHeight, int rowHeight) {
    if (rowHeight >= presetRowHeight || presetRowHeight <= 0) return preset;
    if (scaledFor_ != rowHeight) {
        scaledFor_ = rowHeight;
        const auto width = static_cast<int>(std::int64_t(preset.width()) * rowHeight / presetRowHeight);
        const auto height = static_cast<int>(std::int64_t(preset.height()) * rowHeight / presetRowHeight);
        if (preset.empty() || width < 1 || height < 1 ||
            !scaled_.Resample(preset, width, height, RESAMPLE_SMOOTH | RESAMPLE_TO_32))
            scaled_.Clear();
    }
    return scaled_;
}

void StarColumn::Forget() {
    scaled_.Clear();
    scaledFor_ = 0;
}

}  // namespace wirbelix

#include "shell/WindowPlacement.h"

#include <algorithm>

#include "settings/RegistryKey.h"

namespace wirbelix {

namespace {

// Opens "Software\Kivo\Wirbelix\Settings", creating what is missing.
bool OpenSettings(RegistryKey& key) {
    return key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE) &&
           key.OpenSubKey(frame_setting::kSettingsKey);
}

void WriteInt(RegistryKey& key, const char* name, std::int32_t v, bool& ok) {
    ok = key.WriteDword(v, name) && ok;
}

bool Contains(const MonitorRect& r, std::int64_t x, std::int64_t y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// The area a window at cs belongs to: the one holding its centre, else its top-left corner,
// else the primary screen's.
const MonitorRect& AreaOf(std::span<const MonitorRect> areas, const CreateStruct& cs) {
    if (cs.x != CW_USEDEFAULT && cs.y != CW_USEDEFAULT) {
        const std::int64_t cx = std::int64_t{cs.x} + (cs.cx > 0 ? cs.cx / 2 : 0);
        const std::int64_t cy = std::int64_t{cs.y} + (cs.cy > 0 ? cs.cy / 2 : 0);
        for (const MonitorRect& r : areas)
            if (Contains(r, cx, cy)) return r;
        for (const MonitorRect& r : areas)
            if (Contains(r, cs.x, cs.y)) return r;
    }
    return areas.front();
}

// One axis of the fit: the client size within [minimum, room], the minimum winning; a size left
// to the system stays.
std::int32_t FitSize(std::int32_t size, std::int64_t room, std::int32_t minimum) {
    if (size == CW_USEDEFAULT) return size;
    const std::int64_t lowest = std::max<std::int32_t>(minimum, 1);
    return static_cast<std::int32_t>(std::max(std::min<std::int64_t>(size, room), lowest));
}

// One axis of the fit: the frame's start such that start .. start + extent lies inside
// [low, high), low when the frame is longer than that.
std::int32_t FitStart(std::int64_t start, std::int64_t extent, std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(std::max(std::min(start, high - extent), low));
}

}  // namespace

bool FitCreateStructToArea(CreateStruct& cs, std::span<const MonitorRect> areas, const WindowFit& fit) {
    if (areas.empty()) return false;
    const MonitorRect& area = AreaOf(areas, cs);
    const CreateStruct before = cs;
    const std::int64_t areaWidth = std::int64_t{area.right} - area.left;
    const std::int64_t areaHeight = std::int64_t{area.bottom} - area.top;
    cs.cx = FitSize(cs.cx, areaWidth - fit.decorationWidth, fit.minWidth);
    cs.cy = FitSize(cs.cy, areaHeight - fit.decorationHeight, fit.minHeight);
    // A size left to the system is taken as filling the area; the system keeps it inside.
    const std::int64_t frameWidth = cs.cx == CW_USEDEFAULT ? areaWidth : std::int64_t{cs.cx} + fit.decorationWidth;
    const std::int64_t frameHeight =
        cs.cy == CW_USEDEFAULT ? areaHeight : std::int64_t{cs.cy} + fit.decorationHeight;

    if (cs.x == CW_USEDEFAULT || cs.y == CW_USEDEFAULT) {
        const bool shrunk = cs.cx != before.cx || cs.cy != before.cy;
        if (shrunk) {
            cs.x = FitStart(area.left + (areaWidth - frameWidth) / 2, frameWidth, area.left, area.right);
            cs.y = FitStart(area.top + (areaHeight - frameHeight) / 2, frameHeight, area.top, area.bottom);
        }
    } else {
        cs.x = FitStart(cs.x, frameWidth, area.left, area.right);
        cs.y = FitStart(cs.y, frameHeight, area.top, area.bottom);
    }
    return !(cs == before);
}

PlacementState& ProcessPlacementState() {
    static PlacementState state;
    return state;
}

bool RestorePlacement(PlacementState& state, const ScreenLayout& layout, CreateStruct& cs) {
    RefreshMonitorTable(state.monitors, layout);
    if (state.showCommand != ShowCommand::Normal) return false;
    if (state.placementRestored || !cs.hasName) return false;
    state.placementRestored = true;

    std::int32_t zoomed = 0, x = 0, y = 0, cx = 0, cy = 0, monitor = 0;
    RegistryKey key;
    if (!OpenSettings(key)) return false;
    // Without "IsZoomed" nothing was ever saved: the window opens where the system puts it.
    if (!key.ReadDword(&zoomed, frame_setting::kIsZoomed)) return false;
    key.ReadDword(&x, frame_setting::kLastPosX);
    key.ReadDword(&y, frame_setting::kLastPosY);
    key.ReadDword(&cx, frame_setting::kLastSizeX);
    key.ReadDword(&cy, frame_setting::kLastSizeY);
    key.ReadDword(&monitor, frame_setting::kLastMonitor);

    if (zoomed != 0) state.showCommand = ShowCommand::Maximized;
    if (IsPlacementVisible(state.monitors, monitor, x, y, cx, cy)) {
        cs.x = x;
        cs.y = y;
        cs.cx = cx;
        cs.cy = cy;
    }
    if (FindMonitorOfCreateStruct(state.monitors, cs) != monitor)
        MoveCreateStructToMonitor(state.monitors, cs, monitor);
    key.Close();
    return true;
}

bool SavePlacement(PlacementState& state, const MonitorRect* windowRect, bool zoomed) {
    const int monitor = FindMonitorOfWindow(state.monitors, windowRect);
    RegistryKey key;
    if (!OpenSettings(key)) return false;
    bool ok = true;
    WriteInt(key, frame_setting::kIsZoomed, zoomed ? 1 : 0, ok);
    // A maximized window keeps the normal rectangle stored before, so the next start can show it
    // maximized over the right normal placement.
    if (!zoomed && windowRect) {
        const MonitorRect& r = *windowRect;
        WriteInt(key, frame_setting::kLastPosX, r.left, ok);
        WriteInt(key, frame_setting::kLastPosY, r.top, ok);
        WriteInt(key, frame_setting::kLastSizeX, static_cast<std::int32_t>(r.right - std::int64_t{r.left}), ok);
        WriteInt(key, frame_setting::kLastSizeY, static_cast<std::int32_t>(r.bottom - std::int64_t{r.top}), ok);
    }
    if (state.monitors.monitorCount > 1) WriteInt(key, frame_setting::kLastMonitor, monitor, ok);
    key.Close();
    return ok;
}

}  // namespace wirbelix

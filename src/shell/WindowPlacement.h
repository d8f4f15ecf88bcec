// WindowPlacement: the main window's size, position, maximized state and monitor, restored from
// the settings before the window is first shown and stored when it is closed.
//
// Settings (all REG_DWORD, key "Software\Kivo\Wirbelix\Settings"):
//   "IsZoomed"               the window was maximized (0 or 1)
//   "LastPosX", "LastPosY"   its position, written only when it was not maximized
//   "LastSizeX", "LastSizeY" its size, written only when it was not maximized
//   "LastMonitor"            index of the monitor holding its centre (-1: none), written only
//                            when more than one monitor exists
// Which rectangle of the window these describe (frame or client area) is the window-system
// adapter's choice; the rules here only need it to be the same at saving and restoring.
//
// The placement is restored once per process, and only when the program was started with the
// normal show command: a start asked to be minimized or maximized keeps that. Missing or
// unreadable settings leave the window where the system puts it; a saved rectangle narrower or
// lower than 50 pixels, or showing less than 50 pixels of itself on its monitor, is ignored.
//
// Thread contract: window thread only. Settings failures are silent.
#pragma once

#include <cstdint>
#include <span>

#include "shell/MonitorTable.h"

namespace wirbelix {

// How the window is to be shown first.
enum class ShowCommand { Normal, Maximized, Minimized };

namespace frame_setting {
inline constexpr const char* kSettingsKey = "Settings";
inline constexpr const char* kIsZoomed = "IsZoomed";
inline constexpr const char* kLastPosX = "LastPosX";
inline constexpr const char* kLastPosY = "LastPosY";
inline constexpr const char* kLastSizeX = "LastSizeX";
inline constexpr const char* kLastSizeY = "LastSizeY";
inline constexpr const char* kLastMonitor = "LastMonitor";
}  // namespace frame_setting

// The process-wide state of the placement: the monitor table, the show command the program was
// started with (the placement may turn it into Maximized) and whether the placement was
// restored already. Tests make their own.
struct PlacementState {
    MonitorTable monitors;
    ShowCommand showCommand = ShowCommand::Normal;
    bool placementRestored = false;
};

PlacementState& ProcessPlacementState();

// Before the window is created: fills the monitor table from layout (once), then, the first time
// only and when the show command is Normal, reads the saved placement and puts it into cs: a
// saved maximized state makes the show command Maximized, a visible saved rectangle replaces
// cs's position and size, and a window that would open on another monitor than the saved one is
// centred on the saved one. Returns true when the settings held a placement (even one that was
// not applied because it would not be visible).
bool RestorePlacement(PlacementState& state, const ScreenLayout& layout, CreateStruct& cs);

// What the window system adds around the main window's client area, and the smallest client
// area at which the window's layout still makes sense; all in pixels.
struct WindowFit {
    std::int32_t decorationWidth = 0;   // frame width less client width
    std::int32_t decorationHeight = 0;  // frame height less client height
    std::int32_t minWidth = 0;          // smallest client size
    std::int32_t minHeight = 0;
};

// Makes a window about to be created fit inside the available area of a monitor (its rectangle
// less the desktop's panels). areas holds each monitor's available area, the primary screen
// first; the window goes by the area holding its centre, else the one holding its top-left
// corner, else the first. cs's position is the frame's top-left corner, its size the client
// size, to which the decorations are added.
//
// A client size that, with its decorations, is larger than the area shrinks to fill the area,
// but never below the minimum (a screen smaller than that gets the minimum). A given position
// moves just so far that the whole frame lies inside the area (the area's top-left corner when
// the window is larger). A position left to the system stays so while the size fits; when the
// size had to shrink, the window is centred in the area, as the system might otherwise put it
// where it runs off. A size left to the system stays so. Stored values of any size, 0x7FFFFFFF
// included, come out inside the area. Without any area nothing changes. Returns whether cs
// changed.
bool FitCreateStructToArea(CreateStruct& cs, std::span<const MonitorRect> areas, const WindowFit& fit);

// When the window is closed: windowRect is its rectangle (null when it cannot be obtained),
// zoomed whether it is maximized. Writes "IsZoomed"; the rectangle only when not maximized, so a
// maximized window keeps the normal rectangle stored before; "LastMonitor" only with more than
// one monitor. Returns false when the settings could not be written.
bool SavePlacement(PlacementState& state, const MonitorRect* windowRect, bool zoomed);

}  // namespace wirbelix

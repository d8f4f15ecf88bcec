// DisplayCheck: can the window system Qt is about to use be reached? Qt ends the program with
// abort() and an English hint when its platform finds no display; the game checks first, so
// that it can say in German what is missing and end with an exit status of its own.
//
// The platforms are those Qt would try: the "-platform" argument, else QT_QPA_PLATFORM (a list
// separated by ';', tried in order), else X11 and Wayland. X11 is reached when the display in
// DISPLAY opens; Wayland when its socket (WAYLAND_DISPLAY, "wayland-0" when unset, below
// XDG_RUNTIME_DIR unless absolute) takes a connection. Any other platform (offscreen, vnc,
// eglfs, ...) is left to Qt and counts as reached.
//
// Thread contract: the main thread, before the application object exists.
#pragma once

#include <string>

namespace wirbelix {

// The game's exit status when no display could be opened.
inline constexpr int kExitNoDisplay = 4;

// True when one of the platforms can be reached. Otherwise false, with what was tried in
// tried (for example "X11 DISPLAY=:99").
bool DisplayReachable(int argc, char** argv, std::string& tried);

}  // namespace wirbelix

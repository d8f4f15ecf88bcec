// Watches another program start on an X server, from outside, as a user would see it: when its
// window is mapped and when its window stopped changing (visually complete). Both count from
// the program's start as the kernel recorded it, as the floor program counts its own figures
// (bench_floor_window), so the two compare.
//
// It looks for a top-level window whose _NET_WM_PID is the program's and, once that is
// viewable, reads the window's middle row and middle column of pixels every millisecond or so.
// Visually complete is the moment of the last change of those pixels before they held still for
// `--settle-ms` (the last visual change, as web page measurements define it). The middle row
// and column cross the menu, the tool bar, the game's centre with its dial and pointer, and the
// status bar, so a picture that arrives late is seen.
//
//   build/default/bench/bench_watch_start --pid PID [--settle-ms 1500] [--timeout-ms 20000]
// prints one line: "mapped_ms M complete_ms C changes N", or a line starting "error".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStart.h"

namespace {

double MsSinceStart(long pid) { return MsSinceProcessStart("/proc/" + std::to_string(pid) + "/stat"); }

long PidOf(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The viewable window of `pid` among the root's children and their children (a window manager
// puts the program's window into a frame of its own), or None.
Window FindWindow(Display* display, long pid, Atom pidAtom) {
    Window root = DefaultRootWindow(display), parent = None, *top = nullptr;
    unsigned int topCount = 0;
    if (!XQueryTree(display, root, &root, &parent, &top, &topCount)) return None;
    Window found = None;
    for (unsigned int i = 0; i < topCount && found == None; ++i) {
        std::vector<Window> candidates{top[i]};
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        Window r, p;
        if (XQueryTree(display, top[i], &r, &p, &inner, &innerCount)) {
            candidates.insert(candidates.end(), inner, inner + innerCount);
            if (inner) XFree(inner);
        }
        for (Window w : candidates) {
            XWindowAttributes attributes;
            if (PidOf(display, w, pidAtom) == pid && XGetWindowAttributes(display, w, &attributes) &&
                attributes.map_state == IsViewable && attributes.width > 100) {
                found = w;
                break;
            }
        }
    }
    if (top) XFree(top);
    return found;
}

// The window's middle row and middle column, as raw pixels.
bool ReadCross(Display* display, Window window, std::vector<unsigned long>& out) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    const int width = attributes.width, height = attributes.height;
    out.clear();
    XImage* row = XGetImage(display, window, 0, height / 2, width, 1, AllPlanes, ZPixmap);
    XImage* column = XGetImage(display, window, width / 2, 0, 1, height, AllPlanes, ZPixmap);
    if (row)
        for (int x = 0; x < width; ++x) out.push_back(XGetPixel(row, x, 0));
    if (column)
        for (int y = 0; y < height; ++y) out.push_back(XGetPixel(column, 0, y));
    const bool ok = row && column;
    if (row) XDestroyImage(row);
    if (column) XDestroyImage(column);
    return ok;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go while it is read

}  // namespace

int main(int argc, char** argv) {
    long pid = -1;
    double settleMs = 1500, timeoutMs = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--pid")) pid = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--settle-ms")) settleMs = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--timeout-ms")) timeoutMs = std::atof(argv[i + 1]);
    }
    if (pid <= 0) {
        std::fprintf(stderr, "usage: %s --pid PID [--settle-ms MS] [--timeout-ms MS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("error: no X server\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    Window window = None;
    double mapped = -1;
    while (window == None) {
        const double now = MsSinceStart(pid);
        if (now < 0 || now > timeoutMs) {
            std::printf("error: no window of process %ld\n", pid);
            return 1;
        }
        window = FindWindow(display, pid, pidAtom);
        if (window != None) mapped = now;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<unsigned long> last, cross;
    double lastChange = mapped;
    int changes = 0;
    for (;;) {
        const double now = MsSinceStart(pid);
        if (now < 0 || now > timeoutMs) {
            std::printf("error: window of process %ld never held still\n", pid);
            return 1;
        }
        if (ReadCross(display, window, cross) && cross != last) {
            last.swap(cross);
            lastChange = now;
            ++changes;
        } else if (now - lastChange >= settleMs) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("mapped_ms %.0f complete_ms %.0f changes %d\n", mapped, lastChange, changes);
    XCloseDisplay(display);
    return 0;
}

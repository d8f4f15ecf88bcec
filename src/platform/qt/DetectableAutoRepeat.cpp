// Kept apart from other Qt code: the X11 headers define macros (KeyPress, None, Bool, ...)
// that clash with Qt's names.
#include "platform/qt/DetectableAutoRepeat.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace wirbelix {

bool EnableDetectableAutoRepeat() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (display == nullptr) return true;
    // The setting belongs to the connection, so once per display is enough.
    static Display* enabledOn = nullptr;
    static bool final = false;
    if (enabledOn != display) {
        Bool supported = False;
        final = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
        enabledOn = display;
    }
    return final;
}

}  // namespace wirbelix

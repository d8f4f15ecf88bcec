#include "platform/qt/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cerrno>
#include <pthread.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wirbelix {

namespace {

int g_signalPair[2] = {-1, -1};
// Window thread only.
bool g_terminating = false;
QPointer<QWidget> g_mainWindow;

void OnSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // Async-signal-safe; a full socket already holds a pending close, so a lost byte is fine.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPair[0], &byte, 1);
    errno = saved;
}

bool IsModalWindow(const QWidget* w) {
    return w && w->isWindow() && w->isVisible() && w->isModal();
}

// Ends a modal box or dialog as its Escape key would (a message box's only button, a dialog's
// Cancel); queued, so that it runs inside the box's own event loop, whichever loop sees it.
void EndModal(QWidget* w) {
    QPointer<QWidget> target(w);
    QMetaObject::invokeMethod(
        w,
        [target] {
            if (!target || !target->isVisible()) return;
            if (auto* dialog = qobject_cast<QDialog*>(target.data()))
                dialog->reject();
            else
                target->close();
        },
        Qt::QueuedConnection);
}

void CloseMainWindowSoon() {
    if (!g_mainWindow) return;
    // Queued: before the event loop runs, closing would find no loop to end.
    QMetaObject::invokeMethod(
        g_mainWindow.data(), [] { if (g_mainWindow) g_mainWindow->close(); }, Qt::QueuedConnection);
}

// After the signal, every modal window that shows is ended as it appears.
class EndModalsAsTheyShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (IsModalWindow(w)) EndModal(w);
        }
        return false;
    }
};

void OnTermination() {
    if (!g_terminating) {
        g_terminating = true;
        qApp->installEventFilter(new EndModalsAsTheyShow(qApp));
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsModalWindow(w)) EndModal(w);
    CloseMainWindowSoon();
}

}  // namespace

bool CatchTerminationSignals() {
    if (g_signalPair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPair) != 0)
        return false;
    if (qApp) {
        auto* notifier = new QSocketNotifier(g_signalPair[1], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
            char bytes[16];
            while (::read(g_signalPair[1], bytes, sizeof bytes) > 0) {
            }
            OnTermination();
        });
    }
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0) return false;
        sigaddset(&mask, signal);
    }
    // A starter may hand the program a mask that blocks them; the window thread takes them.
    return ::pthread_sigmask(SIG_UNBLOCK, &mask, nullptr) == 0;
}

void CloseOnTerminationSignals(QWidget* window) {
    g_mainWindow = window;
    if (g_terminating) CloseMainWindowSoon();
}

}  // namespace wirbelix

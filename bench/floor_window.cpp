// The floor of the program's costs: the least a Qt 6 widgets window of the same shape costs on
// this machine, to hold the game's start time, memory and idle CPU against. A main window with
// a menu bar (three popups), a tool bar, a status bar and a black central widget, and an idle
// 20 ms timer that does nothing, as the game's frame timer would at rest.
//
// It measures itself and prints, when it ends, one line of figures:
//   mapped_ms      exec to the window's first expose (the window system shows it)
//   painted_ms     exec to the central widget's first paint (visually complete)
//   peak_rss_kib   the process's peak resident memory (VmHWM)
// Times count from the process's start as the kernel recorded it (clock ticks, 10 ms), so they
// include loading the libraries, as they do for the game.
//
//   build/default/bench/bench_floor_window [--size WxH] [--quit-after-ms N]
// bench/compare-floor runs it beside the game under Xvfb and prints both.
#include <QAction>
#include <QApplication>
#include <QBasicTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ProcessStart.h"

namespace {

double MsSinceExec() { return MsSinceProcessStart("/proc/self/stat"); }

long PeakRssKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double g_mapped = -1, g_painted = -1;

class BlackArea final : public QWidget {
public:
    BlackArea() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        timer_.start(20, Qt::PreciseTimer, this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::black);
        if (g_painted < 0) g_painted = MsSinceExec();
    }
    void timerEvent(QTimerEvent*) override {}  // idle, as the game's frame timer at rest

private:
    QBasicTimer timer_;
};

class ExposeWatch final : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Expose && g_mapped < 0 && static_cast<QWindow*>(object)->isExposed())
            g_mapped = MsSinceExec();
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int width = 1280, height = 720, quitAfterMs = 3000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--quit-after-ms") == 0) quitAfterMs = std::atoi(argv[++i]);
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Boden"));
    for (const char* title : {"&Datei", "&Ansicht", "&Hilfe"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (int k = 1; k <= 5; ++k) menu->addAction(QStringLiteral("Eintrag %1").arg(k));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("Werkzeuge"));
    for (int k = 1; k <= 6; ++k) tools->addAction(QStringLiteral("W%1").arg(k));
    window.statusBar()->showMessage(QStringLiteral("Bereit"));
    window.setCentralWidget(new BlackArea);
    window.resize(width, height);
    ExposeWatch watch;
    window.winId();  // the native window exists, so its expose events can be watched
    window.windowHandle()->installEventFilter(&watch);
    window.show();

    QTimer::singleShot(quitAfterMs, &app, &QApplication::quit);
    const int result = app.exec();
    std::printf("floor %dx%d: mapped_ms %.0f painted_ms %.0f peak_rss_kib %ld\n", width, height, g_mapped,
                g_painted, PeakRssKib());
    return result;
}

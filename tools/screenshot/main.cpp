// wirbelix-screenshot: starts the game's main window as the program does, gives the players a
// few stars and writes the window's picture to a PNG file. The build runs it on Qt's offscreen
// platform to make the screenshot that the package's documentation and its AppStream data show.
//
// Usage: wirbelix-screenshot OUT.png [WIDTH HEIGHT]
// The caller points WIRBELIX_SETTINGS at a scratch file, so that no user's settings are read
// or written.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "commands/CommandTable.h"
#include "game/qt/QtWindowSystem.h"
#include "shell/WirbelixDoc.h"
#include "shell/qt/ApplicationIcon.h"
#include "shell/qt/CMainFrame.h"

namespace {

// Lets the window handle its events for ms milliseconds (its frame timer draws meanwhile).
void Run(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: wirbelix-screenshot OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    if (std::getenv("WIRBELIX_SETTINGS") == nullptr) {
        std::fprintf(stderr, "wirbelix-screenshot: WIRBELIX_SETTINGS must name a scratch file\n");
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 800;
    const int height = argc == 4 ? std::atoi(argv[3]) : 600;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Wirbelix");
    QApplication::setOrganizationName("Kivo");
    if (QIcon icon = wirbelix::ApplicationIcon(); !icon.isNull()) QApplication::setWindowIcon(icon);

    wirbelix::QtWindowSystem windowSystem;
    wirbelix::CWirbelixDoc document;
    auto frame = std::make_unique<wirbelix::CMainFrame>(windowSystem);
    if (!document.OnNewDocument(frame->gameView() != nullptr)) return 1;
    frame->ShowAtStart();
    frame->resize(width, height);
    for (int command : {wirbelix::cmd::kStarsUp0, wirbelix::cmd::kStarsUp0, wirbelix::cmd::kStarsUp0,
                        wirbelix::cmd::kStarsUp1, wirbelix::cmd::kStarsUp1})
        windowSystem.PostCommand(command);
    Run(500);

    const QPixmap picture = frame->grab();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "wirbelix-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    frame.reset();
    return 0;
}

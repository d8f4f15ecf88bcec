#include "shell/qt/CWirbelixApp.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMetaObject>
#include <memory>

#include "audio/sdl/SdlWaveDevice.h"
#include "commands/CommandTable.h"
#include "game/qt/QtWindowSystem.h"
#include "platform/qt/TerminationSignals.h"
#include "remote/qt/QtPhoneServer.h"
#include "remote/sdl/SdlGamepadSource.h"
#include "shell/StartSwitches.h"
#include "shell/WirbelixDoc.h"
#include "shell/qt/ApplicationIcon.h"
#include "shell/qt/CMainFrame.h"
#include "shell/qt/ControlBus.h"

namespace wirbelix {

std::unique_ptr<QTranslator> InstallGermanTranslations() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

int RunApplication(int argc, char** argv) {
    // The switches as given, before Qt takes its own options out of the arguments.
    const int zooms = CountZoomSwitches(argc, argv);

    UseSdlWaveDevice();     // the wave output plays on SDL's default output
    UseSdlGamepadSource();  // gamepads, buzzers and joysticks act as the remote box
    UseQtPhoneServer();     // phones in the local network act as buzzers when switched on
    QApplication app(argc, argv);
    CatchTerminationSignals();
    QApplication::setApplicationName("Wirbelix");
    QApplication::setOrganizationName("Kivo");
    // The desktop entry's id (io.github.wirbelix.Wirbelix.desktop): Wayland compositors and docks
    // match the window to its menu entry and icon by it.
    QApplication::setDesktopFileName("io.github.wirbelix.Wirbelix");
    if (QIcon icon = ApplicationIcon(); !icon.isNull()) QApplication::setWindowIcon(icon);
    // All texts German, Qt's own as well; without the translations the game plays on. Qt's
    // dialogs write sizes, dates and file types by the default locale: German too, whatever the
    // user's (the numbers the game reads and writes do not depend on any locale).
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::unique_ptr<QTranslator> german = InstallGermanTranslations();

    QtWindowSystem windowSystem;
    CWirbelixDoc document;
    auto frame = std::make_unique<CMainFrame>(windowSystem);
    if (!document.OnNewDocument(frame->gameView() != nullptr)) return 1;
    frame->ShowAtStart();
    CloseOnTerminationSignals(frame.get());
    // Other programs reach the frame through the session bus; without one the game plays on.
    ControlBus bus(*frame, document, QDBusConnection::sessionBus());
    for (int i = 0; i < zooms; ++i) windowSystem.PostCommand(cmd::kZoom);

    const int status = app.exec();
    bus.DetachFrame();
    frame.reset();
    WriteRecentFileList(document.GetPathName());
    return status;  // the bus name goes last: a client waiting for it sees the shut-down done
}

}  // namespace wirbelix

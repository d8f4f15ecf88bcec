// CWirbelixApp: the program's start and end with its window. In order: the application object
// (its name, the termination signals, the icon, Qt's German translations), the window system, the document and the main
// frame with the game view; the frame is shown, each "-z" switch posts the zoom command once,
// the frame's door on the session bus opens (ControlBus.h), and the event loop runs. At the
// end the frame goes (placement stored, the view's threads ended and its settings stored, then
// the frame's own settings), the recent-file list is written and last the bus name is given up.
//
// Thread contract: the main thread, once.
#pragma once

#include <memory>

class QTranslator;

namespace wirbelix {

// Installs Qt's own German translations (qtbase_de.qm in Qt's translations folder, from Debian's
// qt6-translations-l10n) into the running application, so that what Qt itself writes (the file
// dialog, standard buttons, the context menus of text fields) is German whatever the user's
// locale. Returns the installed translator; destroying it takes the translations out again.
// Null when the file is missing or unreadable: Qt then speaks English in its own dialogs, and
// the program's message boxes set their German button texts themselves (GermanMessageBox.h).
std::unique_ptr<QTranslator> InstallGermanTranslations();

// Runs the game window until it is closed; the program's exit status.
int RunApplication(int argc, char** argv);

}  // namespace wirbelix

// German texts on the standard buttons of a message box. Qt names them from its translations,
// which speak the user's locale (or English where no translation is installed); the program's
// boxes speak German whatever the locale and whether or not Qt's German translations are there.
//
// Thread contract: window (GUI) thread only, like the box.
#pragma once

class QMessageBox;

namespace wirbelix {

// Gives each standard button the box holds its German text ("OK", "Abbrechen", "Ja", "Nein",
// ...). Call it after the buttons are set and before the box is shown.
void UseGermanButtonTexts(QMessageBox& box);

}  // namespace wirbelix

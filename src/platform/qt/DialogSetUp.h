// The set-up every dialog of the program shares: its German caption, a title bar with only a
// close button (nothing to minimize or maximize) and modality.
//
// Thread contract: window (GUI) thread only.
#pragma once

class QDialog;

namespace wirbelix {

// Gives the dialog its caption (UTF-8), the title bar of a dialog and makes it modal. Call it
// first in the dialog's constructor.
void SetUpDialog(QDialog& dialog, const char* caption);

}  // namespace wirbelix

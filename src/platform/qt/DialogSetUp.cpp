#include "platform/qt/DialogSetUp.h"

#include <QDialog>
#include <QString>

namespace wirbelix {

void SetUpDialog(QDialog& dialog, const char* caption) {
    dialog.setWindowTitle(QString::fromUtf8(caption));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setModal(true);
}

}  // namespace wirbelix

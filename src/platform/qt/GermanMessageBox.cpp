#include "platform/qt/GermanMessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace wirbelix {

namespace {

const char* GermanText(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok: return "OK";
        case QMessageBox::Cancel: return "Abbrechen";
        case QMessageBox::Yes: return "Ja";
        case QMessageBox::No: return "Nein";
        case QMessageBox::YesToAll: return "Ja, alle";
        case QMessageBox::NoToAll: return "Nein, keine";
        case QMessageBox::Abort: return "Abbrechen";
        case QMessageBox::Retry: return "Wiederholen";
        case QMessageBox::Ignore: return "Ignorieren";
        case QMessageBox::Close: return "Schließen";
        case QMessageBox::Open: return "Öffnen";
        case QMessageBox::Save: return "Speichern";
        case QMessageBox::SaveAll: return "Alle speichern";
        case QMessageBox::Discard: return "Verwerfen";
        case QMessageBox::Apply: return "Anwenden";
        case QMessageBox::Reset: return "Zurücksetzen";
        case QMessageBox::RestoreDefaults: return "Voreinstellungen";
        case QMessageBox::Help: return "Hilfe";
        default: return nullptr;
    }
}

}  // namespace

void UseGermanButtonTexts(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons())
        if (const char* text = GermanText(box.standardButton(button))) button->setText(QString::fromUtf8(text));
}

}  // namespace wirbelix

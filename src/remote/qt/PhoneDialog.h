// PhoneDialog: "Handys als Buzzer", phones as the players' buttons. It switches the phone
// server on or off and sets its port (both stored, PhoneSettings), shows the address to open
// on a phone in the same network as text and as a QR code, and lists the connected phones with
// their name, player or role and the round trip of their clock's best recent exchange (kept up
// to date while it is open). "Alle trennen" closes every phone's connection, "Neuer Schlüssel"
// makes a new access key (the old address stops working).
//
// Thread contract: window (GUI) thread.
#pragma once

#include <QDialog>
#include <string>

#include "remote/PhoneInput.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace wirbelix {

class PhoneDialog : public QDialog {
    Q_OBJECT

public:
    explicit PhoneDialog(PhoneInput& input, QWidget* parent = nullptr);

    // Shows the server's state anew (the dialog does it every kRefreshMs by itself).
    void Refresh();

    static constexpr int kRefreshMs = 500;

private:
    void Apply();

    PhoneInput& input_;
    QCheckBox* enabled_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLabel* qrCode_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* error_ = nullptr;
    QListWidget* phones_ = nullptr;
    QPushButton* disconnectAll_ = nullptr;
    QPushButton* newKey_ = nullptr;
    std::string shownUrl_;
};

// The text of one phone in the list: "Anna – Erster Spieler – 12 ms".
std::string DescribePhone(const PhoneStatus& phone);

// Shows the dialog modally over parent.
void ShowPhoneDialog(QWidget* parent, PhoneInput& input);

}  // namespace wirbelix

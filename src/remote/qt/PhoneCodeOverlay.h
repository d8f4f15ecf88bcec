// PhoneCodeOverlay: the phones' QR code and address over the game, for a game shown on the
// whole screen (where the dialog would hide it): a white panel in the middle of its parent that
// closes itself as soon as one more phone has joined than were connected when it appeared, so
// the joining player sees the game again. Without a running phone server it says how to switch
// the phones on.
//
// Thread contract: window (GUI) thread; it reads the server's state every kRefreshMs.
#pragma once

#include <QFrame>
#include <string>

#include "remote/PhoneInput.h"

class QLabel;

namespace wirbelix {

class PhoneCodeOverlay : public QFrame {
    Q_OBJECT

public:
    PhoneCodeOverlay(PhoneInput& input, QWidget* parent);

    static constexpr int kRefreshMs = 250;

    // Looks at the server's state: closes (and deletes) the overlay once a phone has joined,
    // otherwise shows the current address.
    void Refresh();

private:
    void Place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    PhoneInput& input_;
    std::size_t phonesAtStart_ = 0;
    std::string shownUrl_ = "-";
    QLabel* code_ = nullptr;
    QLabel* text_ = nullptr;
};

}  // namespace wirbelix

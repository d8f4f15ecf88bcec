/*
 * Shows a white, framed panel centred on its parent with the phone server's QR code and address,
 * or a hint on switching the phones on when the server is not running. A timer calls Refresh every
 * kRefreshMs to read the server's state, and the panel deletes itself once the phone count rises
 * above the lowest count seen since it appeared. The event filter on the parent re-centres the
 * panel whenever the parent is resized.
 */
#include "remote/qt/PhoneCodeOverlay.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/Utf8Text.h"
#include "remote/qt/PhoneQrCode.h"

namespace wirbelix {

PhoneCodeOverlay::PhoneCodeOverlay(PhoneInput& input, QWidget* parent) : QFrame(parent), input_(input) {
    setObjectName("phoneCode");
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    auto* layout = new QVBoxLayout(this);
    code_ = new QLabel(this);
    code_->setAlignment(Qt::AlignCenter);
    text_ = new QLabel(this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    QFont big = text_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    text_->setFont(big);
    layout->addWidget(code_);
    layout->addWidget(text_);
    // The baseline for "one more phone has joined"; Refresh compares every later count against it.
    phonesAtStart_ = input_.State().phones.size();
    // The parent must not be null: its resize events are what keep the panel centred.
    parent->installEventFilter(this);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &PhoneCodeOverlay::Refresh);
    timer->start(kRefreshMs);
    Refresh();
    show();
    raise();
}

void PhoneCodeOverlay::Refresh() {
    const PhoneServerState state = input_.State();
    if (state.phones.size() > phonesAtStart_) {
        hide();
        deleteLater();
        return;
    }
    // Lowering the baseline when phones leave means a rejoin still counts. For example, with 2
    // phones at the start, one drops (baseline 1), and the next join makes 2 > 1, which closes the
    // panel.
    phonesAtStart_ = std::min(phonesAtStart_, state.phones.size());
    // shownUrl_ starts as "-", so the first call draws. Later calls rebuild the picture and text
    // only when the address has changed.
    if (state.url == shownUrl_) return;
    shownUrl_ = state.url;
    if (state.running) {
        code_->setPixmap(QPixmap::fromImage(PhoneQrCode(state.url, 8)));
        code_->show();
        text_->setText(QStringLiteral("Handy als Buzzer: QR-Code scannen oder\n") + FromUtf8(state.url));
    } else {
        code_->hide();
        text_->setText(QStringLiteral("Handys als Buzzer sind ausgeschaltet.\n"
                                      "Einschalten unter \u201eBearbeiten\u201c > \u201eHandys als Buzzer...\u201c"));
    }
    // The new text or picture changes the panel's size, so it is resized first and then centred
    // with that size.
    adjustSize();
    Place();
}

void PhoneCodeOverlay::Place() {
    // Integer centring: a 1920-pixel-wide parent and a 400-pixel-wide panel give x = 760.
    if (QWidget* host = parentWidget()) move((host->width() - width()) / 2, (host->height() - height()) / 2);
}

bool PhoneCodeOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and always passed on to the base class.
    if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
    return QFrame::eventFilter(watched, event);
}

}  // namespace wirbelix

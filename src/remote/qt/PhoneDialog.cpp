/*
 * Builds the phone settings window from the stored PhoneSettings and keeps it in step with the
 * phone server in two directions. Edits to the checkbox or port go to the input through Apply. A
 * timer calls Refresh every kRefreshMs, which reads the server's state and updates the buttons,
 * the error line, the address and QR code, and the list of phones.
 */
#include "remote/qt/PhoneDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/DialogSetUp.h"
#include "platform/qt/Utf8Text.h"
#include "remote/qt/PhoneQrCode.h"

namespace wirbelix {

// Uses the phone's name, or a placeholder while it has none. The role's enum value indexes the
// three role names. The round trip is rounded to whole milliseconds: 12499 µs gives (12499 + 500)
// / 1000 = 12, and 12500 gives 13.
std::string DescribePhone(const PhoneStatus& phone) {
    static const char* const kRoles[] = {"Erster Spieler", "Zweiter Spieler", "Spielleitung"};
    std::string text = phone.name.empty() ? "(meldet sich an)" : phone.name;
    if (phone.role) text += std::string(" \xe2\x80\x93 ") + kRoles[static_cast<int>(*phone.role)];
    if (phone.roundTripUs) text += " \xe2\x80\x93 " + std::to_string((*phone.roundTripUs + 500) / 1000) + " ms";
    return text;
}

PhoneDialog::PhoneDialog(PhoneInput& input, QWidget* parent) : QDialog(parent), input_(input) {
    SetUpDialog(*this, "Handys als Buzzer");
    auto* layout = new QVBoxLayout(this);

    const PhoneSettings settings = PhoneSettings::Load();
    auto* row = new QHBoxLayout;
    enabled_ = new QCheckBox(QStringLiteral("Handys als Buzzer &zulassen"), this);
    enabled_->setObjectName("enabled");
    enabled_->setChecked(settings.enabled);
    row->addWidget(enabled_);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("&Port:"), this));
    port_ = new QSpinBox(this);
    port_->setObjectName("port");
    // Only non-privileged ports can be chosen.
    port_->setRange(1024, 65535);
    port_->setValue(settings.port);
    // Item 2 of the row is the port label (after the checkbox and the stretch), so its mnemonic
    // moves the focus to the spin box.
    static_cast<QLabel*>(row->itemAt(2)->widget())->setBuddy(port_);
    row->addWidget(port_);
    layout->addLayout(row);

    auto* hint = new QLabel(QStringLiteral("Handy ins selbe WLAN bringen, den QR-Code scannen oder die Adresse im "
                                           "Browser öffnen, dann Spieler wählen und den großen Knopf halten."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    qrCode_ = new QLabel(this);
    qrCode_->setObjectName("qrCode");
    qrCode_->setAlignment(Qt::AlignCenter);
    layout->addWidget(qrCode_);
    address_ = new QLabel(this);
    address_->setObjectName("address");
    address_->setAlignment(Qt::AlignCenter);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Refresh changes the address only when the URL differs from shownUrl_, so the text shown
    // while the server is off is set here.
    address_->setText(QStringLiteral("Aus"));
    layout->addWidget(address_);
    error_ = new QLabel(this);
    error_->setObjectName("error");
    error_->setWordWrap(true);
    layout->addWidget(error_);

    layout->addWidget(new QLabel(QStringLiteral("Verbundene Handys:"), this));
    phones_ = new QListWidget(this);
    phones_->setObjectName("phones");
    phones_->setSelectionMode(QAbstractItemView::NoSelection);
    phones_->setFocusPolicy(Qt::NoFocus);
    phones_->setMaximumHeight(phones_->fontMetrics().height() * 9);
    layout->addWidget(phones_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    disconnectAll_ = buttons->addButton(QStringLiteral("Alle &trennen"), QDialogButtonBox::ActionRole);
    disconnectAll_->setObjectName("disconnectAll");
    newKey_ = buttons->addButton(QStringLiteral("Neuer &Schlüssel"), QDialogButtonBox::ActionRole);
    newKey_->setObjectName("newKey");
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Switching on or off takes effect at once.
    connect(enabled_, &QCheckBox::toggled, this, [this] { Apply(); });
    // The port is applied only when editing is finished and the phones are on; otherwise it is
    // used by the next toggle.
    connect(port_, &QSpinBox::editingFinished, this, [this] {
        if (enabled_->isChecked()) Apply();
    });
    connect(disconnectAll_, &QPushButton::clicked, this, [this] {
        input_.DisconnectAll();
        // Refreshes at once instead of waiting for the next timer tick.
        Refresh();
    });
    connect(newKey_, &QPushButton::clicked, this, [this] {
        input_.NewKey();
        Refresh();
    });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &PhoneDialog::Refresh);
    timer->start(kRefreshMs);
    Refresh();
}

// Sends both values together, so Apply always passes the current checkbox and port.
void PhoneDialog::Apply() {
    PhoneSettings settings;
    settings.enabled = enabled_->isChecked();
    settings.port = port_->value();
    input_.Apply(settings);
    Refresh();
}

void PhoneDialog::Refresh() {
    const PhoneServerState state = input_.State();
    disconnectAll_->setEnabled(state.running && !state.phones.empty());
    newKey_->setEnabled(state.running);
    error_->setText(FromUtf8(state.error));
    // An error is shown only while the server is not running and the phones are wanted, so
    // switching them off hides an old error.
    error_->setVisible(!state.running && !state.error.empty() && enabled_->isChecked());
    // The QR code is rebuilt only when the address changes, not every 500 ms.
    if (state.url != shownUrl_) {
        shownUrl_ = state.url;
        if (state.running) {
            qrCode_->setPixmap(QPixmap::fromImage(PhoneQrCode(state.url, 4)));
            address_->setText(FromUtf8(state.url));
        } else {
            qrCode_->setPixmap({});
            address_->setText(QStringLiteral("Aus"));
        }
    }
    QStringList lines;
    for (const PhoneStatus& phone : state.phones) lines << FromUtf8(DescribePhone(phone));
    // The placeholder appears only while the server runs; when it is off the list stays empty.
    if (lines.isEmpty() && state.running) lines << QStringLiteral("(noch keines)");
    QStringList shown;
    for (int i = 0; i < phones_->count(); ++i) shown << phones_->item(i)->text();
    // The list is refilled only when its text differs, so an unchanged list is not cleared every
    // tick.
    if (shown != lines) {
        phones_->clear();
        phones_->addItems(lines);
    }
}

void ShowPhoneDialog(QWidget* parent, PhoneInput& input) {
    // exec blocks until the dialog closes; the dialog and its timer are destroyed on return.
    PhoneDialog dialog(input, parent);
    dialog.exec();
}

}  // namespace wirbelix

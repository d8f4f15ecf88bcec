#include "remote/qt/GamepadDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/DialogSetUp.h"
#include "platform/qt/QueuedCall.h"
#include "platform/qt/Utf8Text.h"

namespace wirbelix {

namespace {


constexpr const char* kModeTexts[3] = {"Standardbelegung", "Eigene Belegung", "Aus"};

// How often the list of devices is looked at while the dialog is open, ms.
constexpr int kDeviceCheckMs = 200;

// The own layout a user starts from, unless there is one already: the standard one of the
// first device.
GamepadMapping StartOwnMapping(GamepadMapping mapping, const std::vector<GamepadDevice>& devices) {
    for (const GamepadAssignment& a : mapping.own)
        if (!a.Empty()) return mapping;
    const bool controller = devices.empty() || devices.front().controller;
    for (int f = 0; f < kGamepadFunctions; ++f) mapping.own[f] = {AutomaticElement(controller, f), -1};
    return mapping;
}

}  // namespace

GamepadDialog::GamepadDialog(GamepadInput& input, QWidget* parent)
    : QDialog(parent), input_(input), mapping_(input.Mapping()), link_(std::make_shared<Link>()) {
    link_->dialog = this;
    SetUpDialog(*this, "Gamepads und Buzzer");
    auto* layout = new QVBoxLayout(this);

    auto* deviceBox = new QGroupBox(QStringLiteral("Angeschlossene Geräte"), this);
    auto* deviceLayout = new QVBoxLayout(deviceBox);
    devices_ = new QListWidget(deviceBox);
    devices_->setObjectName("devices");
    devices_->setSelectionMode(QAbstractItemView::NoSelection);
    devices_->setFocusPolicy(Qt::NoFocus);
    devices_->setMaximumHeight(devices_->fontMetrics().height() * 5);
    deviceLayout->addWidget(devices_);
    layout->addWidget(deviceBox);

    auto* mapBox = new QGroupBox(QStringLiteral("Belegung"), this);
    auto* grid = new QGridLayout(mapBox);
    auto* modeRow = new QHBoxLayout;
    auto* modeGroup = new QButtonGroup(this);
    static constexpr const char* kModeNames[3] = {"automatic", "own", "off"};
    for (int m = 0; m < 3; ++m) {
        modes_[m] = new QRadioButton(QString::fromUtf8(kModeTexts[m]), mapBox);
        modes_[m]->setObjectName(kModeNames[m]);
        modeGroup->addButton(modes_[m], m);
        modeRow->addWidget(modes_[m]);
    }
    modeRow->addStretch();
    grid->addLayout(modeRow, 0, 0, 1, 4);
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int m) { SetMode(static_cast<GamepadMode>(m)); });

    int widest = 0;
    for (int f = 0; f < kGamepadFunctions; ++f)
        widest = std::max(widest, fontMetrics().horizontalAdvance(FromUtf8(AutomaticLabel(f))));
    for (int f = 0; f < kGamepadFunctions; ++f) {
        const int row = f + 1;
        auto* name = new QLabel(FromUtf8(GamepadFunctionLabel(f)), mapBox);
        name->setTextFormat(Qt::PlainText);
        grid->addWidget(name, row, 0);
        assignments_[f] = new QLabel(mapBox);
        assignments_[f]->setObjectName(QStringLiteral("assignment%1").arg(f));
        assignments_[f]->setTextFormat(Qt::PlainText);
        // As wide as the longest text it shows, so the dialog keeps its size between modes.
        assignments_[f]->setMinimumWidth(widest);
        grid->addWidget(assignments_[f], row, 1);
        assignButtons_[f] = new QPushButton(QStringLiteral("Zuweisen"), mapBox);
        assignButtons_[f]->setObjectName(QStringLiteral("assign%1").arg(f));
        assignButtons_[f]->setAutoDefault(false);
        connect(assignButtons_[f], &QPushButton::clicked, this, [this, f] {
            if (capturing_ == f) EndCapture();
            else BeginCapture(f);
        });
        grid->addWidget(assignButtons_[f], row, 2);
        clearButtons_[f] = new QPushButton(QStringLiteral("Entfernen"), mapBox);
        clearButtons_[f]->setObjectName(QStringLiteral("clear%1").arg(f));
        clearButtons_[f]->setAutoDefault(false);
        connect(clearButtons_[f], &QPushButton::clicked, this, [this, f] {
            if (capturing_ == f) EndCapture();
            mapping_.own[f] = GamepadAssignment{};
            ShowMapping();
        });
        grid->addWidget(clearButtons_[f], row, 3);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(mapBox);

    hint_ = new QLabel(this);
    hint_->setObjectName("hint");
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setMinimumHeight(hint_->fontMetrics().lineSpacing() * 2);  // the longest hint's lines
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(hint_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &GamepadDialog::ShowDevices);
    timer->start(kDeviceCheckMs);
    ShowDevices();
    ShowMapping();
}

GamepadDialog::~GamepadDialog() {
    input_.SetCapture(nullptr);
    std::lock_guard guard(link_->lock);
    link_->dialog = nullptr;
}

void GamepadDialog::ShowDevices() {
    const std::uint64_t generation = input_.DeviceGeneration();
    if (generation == shownGeneration_) return;
    shownGeneration_ = generation;
    const std::vector<GamepadDevice> devices = input_.Devices();
    deviceCount_ = static_cast<int>(devices.size());
    devices_->clear();
    int number = 0;
    for (const GamepadDevice& device : devices) {
        const QString name = device.name.empty() ? QStringLiteral("(ohne Namen)") : FromUtf8(device.name);
        devices_->addItem(QStringLiteral("%1. %2 (%3)")
                              .arg(++number)
                              .arg(name, device.controller ? QStringLiteral("Gamepad") : QStringLiteral("Joystick")));
    }
    if (devices.empty()) {
        auto* item = new QListWidgetItem(QStringLiteral("Kein Gamepad, Buzzer oder Joystick angeschlossen"));
        item->setFlags(Qt::NoItemFlags);
        devices_->addItem(item);
    }
}

void GamepadDialog::ShowMapping() {
    const int mode = static_cast<int>(mapping_.mode);
    modes_[mode]->setChecked(true);
    const bool own = mapping_.mode == GamepadMode::Own;
    for (int f = 0; f < kGamepadFunctions; ++f) {
        QString text;
        switch (mapping_.mode) {
            case GamepadMode::Automatic: text = FromUtf8(AutomaticLabel(f)); break;
            case GamepadMode::Off: text = QStringLiteral("-"); break;
            case GamepadMode::Own: {
                const GamepadAssignment& a = mapping_.own[f];
                if (capturing_ == f) text = QStringLiteral("Taste drücken …");
                else if (a.Empty()) text = QStringLiteral("nicht belegt");
                else if (a.device < 0) text = FromUtf8(ElementLabel(a.element));
                else text = QStringLiteral("%1 (Gerät %2)").arg(FromUtf8(ElementLabel(a.element))).arg(a.device + 1);
                break;
            }
        }
        assignments_[f]->setText(text);
        assignButtons_[f]->setEnabled(own);
        clearButtons_[f]->setEnabled(own && !mapping_.own[f].Empty());
    }
    QString hint;
    if (capturing_ >= 0) {
        hint = QStringLiteral("Bitte jetzt auf dem Gamepad die Taste für „%1“ drücken (Esc bricht ab).")
                   .arg(FromUtf8(GamepadFunctionLabel(capturing_)));
    } else if (mapping_.mode == GamepadMode::Automatic) {
        hint = QStringLiteral(
            "Sind zwei Geräte angeschlossen, gehören die Spielertasten des zuerst angeschlossenen "
            "dem ersten Spieler, die des zweiten dem zweiten Spieler.");
    } else if (mapping_.mode == GamepadMode::Own) {
        hint = QStringLiteral(
            "Sind beim Zuweisen mehrere Geräte angeschlossen, gilt die Taste nur auf dem Gerät, "
            "auf dem sie gedrückt wurde.");
    } else {
        hint = QStringLiteral("Gamepads, Buzzer und Joysticks werden nicht beachtet.");
    }
    hint_->setText(hint);
}

void GamepadDialog::SetMode(GamepadMode mode) {
    EndCapture();
    mapping_.mode = mode;
    if (mode == GamepadMode::Own) mapping_ = StartOwnMapping(mapping_, input_.Devices());
    ShowMapping();
}

void GamepadDialog::BeginCapture(int function) {
    capturing_ = function;
    // The button arrives on the source's thread, possibly while the dialog is going away: the
    // dialog is reached only through the link, under its lock, and a call posted to a dialog
    // that is gone by then is dropped by Qt.
    input_.SetCapture([link = link_](int order, GamepadElement element) {
        std::lock_guard guard(link->lock);
        if (GamepadDialog* dialog = link->dialog)
            QueuedCall(dialog, [dialog, order, element] { dialog->TakeCaptured(order, element); });
    });
    ShowMapping();
}

void GamepadDialog::EndCapture() {
    if (capturing_ < 0) return;
    input_.SetCapture(nullptr);
    capturing_ = -1;
    ShowMapping();
}

void GamepadDialog::TakeCaptured(int deviceOrder, GamepadElement element) {
    if (capturing_ < 0 || !element.Valid()) return;
    // The device counts only when there is more than one to tell apart.
    ShowDevices();
    const GamepadAssignment assignment{element, deviceCount_ > 1 ? deviceOrder : -1};
    // A button does one thing: it leaves the function it had before.
    for (GamepadAssignment& other : mapping_.own) {
        if (!other.Empty() && other.element == element &&
            (other.device < 0 || assignment.device < 0 || other.device == assignment.device))
            other = GamepadAssignment{};
    }
    mapping_.own[capturing_] = assignment;
    EndCapture();
}

void GamepadDialog::accept() {
    EndCapture();
    input_.SetMapping(mapping_);
    mapping_.Save();
    QDialog::accept();
}

void GamepadDialog::reject() {
    if (capturing_ >= 0) {  // Escape ends the assignment first
        EndCapture();
        return;
    }
    QDialog::reject();
}

int ShowGamepadDialog(QWidget* parent, GamepadInput& input) {
    GamepadDialog dialog(input, parent);
    return dialog.exec();
}

}  // namespace wirbelix

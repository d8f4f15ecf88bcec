// GamepadDialog: "Gamepads und Buzzer", the set-up of gamepads, buzzers and joysticks as the
// remote box. It lists the connected devices (kept up to date while it is open), offers the
// three modes (the standard layout, the user's own, off) and, for the own layout, one row per
// function of the box with its button and "Zuweisen": the next button pressed on any device is
// taken for that function (on the first or second device when two or more are connected,
// otherwise on any). Escape ends a pending assignment before it closes the box. "OK" applies
// the mapping to the running game and stores it.
//
// Thread contract: window (GUI) thread; the pressed button arrives from the source's thread
// and is handed over with a queued call.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "remote/GamepadInput.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace wirbelix {

class GamepadDialog : public QDialog {
    Q_OBJECT

public:
    GamepadDialog(GamepadInput& input, QWidget* parent = nullptr);
    ~GamepadDialog() override;

    // The mapping as the dialog shows it.
    const GamepadMapping& mapping() const { return mapping_; }
    // The function waiting for its button, or -1.
    int capturing() const { return capturing_; }

    void accept() override;
    void reject() override;

    // Takes a button pressed while capturing, as the source's thread hands it over.
    void TakeCaptured(int deviceOrder, GamepadElement element);

private:
    void BeginCapture(int function);
    void EndCapture();
    void SetMode(GamepadMode mode);
    void ShowDevices();
    void ShowMapping();

    // What the capture function reaches the dialog by from the source's thread.
    struct Link {
        std::mutex lock;
        GamepadDialog* dialog = nullptr;
    };

    GamepadInput& input_;
    GamepadMapping mapping_;
    std::shared_ptr<Link> link_;
    int capturing_ = -1;
    std::uint64_t shownGeneration_ = ~std::uint64_t{0};
    int deviceCount_ = 0;
    QListWidget* devices_ = nullptr;
    QRadioButton* modes_[3] = {};
    std::array<QLabel*, kGamepadFunctions> assignments_{};
    std::array<QPushButton*, kGamepadFunctions> assignButtons_{};
    std::array<QPushButton*, kGamepadFunctions> clearButtons_{};
    QLabel* hint_ = nullptr;
};

// Shows the dialog modally over parent; answers QDialog::Accepted when "OK" applied a mapping.
int ShowGamepadDialog(QWidget* parent, GamepadInput& input);

}  // namespace wirbelix

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

#include "remote/qt/GamepadDialog.h"
#include "shell/SettingsFixture.h"

namespace wirbelix {
namespace {

constexpr GamepadElement Pad(int index) { return {false, index}; }

class GamepadDialogTest : public SettingsFixture {
protected:
    template <class T>
    T* Child(GamepadDialog& dialog, const QString& name) {
        T* child = dialog.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // A button pressed and released on the source's side, which is another thread.
    void PressOnSourceThread(int device, GamepadElement element) {
        std::thread source([&] {
            input.Button(device, element, true, 1000);
            input.Button(device, element, false, 1200);
        });
        source.join();
    }

    int presses = 0;
    InputTarget target{InputTarget::Game{[this](int, std::uint32_t) { ++presses; }, nullptr, nullptr}};
    GamepadInput input{target};
};

TEST_F(GamepadDialogTest, AssigningTakesTheNextButtonOnItsDeviceAndOkStoresTheMapping) {
    input.Connect({11, "Pad Eins", true});
    input.Connect({12, "Buzz", false});
    GamepadDialog dialog(input);
    auto* devices = Child<QListWidget>(dialog, "devices");
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->item(0)->text(), "1. Pad Eins (Gamepad)");
    EXPECT_EQ(devices->item(1)->text(), "2. Buzz (Joystick)");
    EXPECT_EQ(Child<QLabel>(dialog, "assignment2")->text(), "Start / Joystick: Taste 3");
    EXPECT_FALSE(Child<QPushButton>(dialog, "assign2")->isEnabled()) << "the standard layout is fixed";

    // The own layout starts from the first device's standard one.
    QTest::mouseClick(Child<QRadioButton>(dialog, "own"), Qt::LeftButton);
    EXPECT_EQ(dialog.mapping().mode, GamepadMode::Own);
    EXPECT_EQ(dialog.mapping().own[0], (GamepadAssignment{Pad(pad::kLeftShoulder), -1}));
    EXPECT_EQ(dialog.mapping().own[2], (GamepadAssignment{Pad(pad::kStart), -1}));

    // Start for the first player's button, pressed on the first pad: the button leaves "Starte".
    QTest::mouseClick(Child<QPushButton>(dialog, "assign0"), Qt::LeftButton);
    ASSERT_EQ(dialog.capturing(), 0);
    PressOnSourceThread(11, Pad(pad::kStart));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.capturing() < 0; }));
    EXPECT_EQ(presses, 0) << "a captured press does not reach the game";
    EXPECT_EQ(dialog.mapping().own[0], (GamepadAssignment{Pad(pad::kStart), 0}));
    EXPECT_TRUE(dialog.mapping().own[2].Empty());
    EXPECT_EQ(Child<QLabel>(dialog, "assignment0")->text(), "Start (Gerät 1)");
    EXPECT_EQ(Child<QLabel>(dialog, "assignment2")->text(), "nicht belegt");

    dialog.accept();
    EXPECT_EQ(input.Mapping(), dialog.mapping()) << "applied to the running game";
    SettingsStore::Shutdown();
    EXPECT_EQ(GamepadMapping::Load(), dialog.mapping()) << "and stored";
}

TEST_F(GamepadDialogTest, EscapeEndsAnAssignmentFirstAndCancelKeepsTheMapping) {
    GamepadDialog dialog(input);
    dialog.show();
    EXPECT_EQ(Child<QListWidget>(dialog, "devices")->item(0)->text(),
              "Kein Gamepad, Buzzer oder Joystick angeschlossen");
    QTest::mouseClick(Child<QRadioButton>(dialog, "own"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "assign5"), Qt::LeftButton);
    ASSERT_EQ(dialog.capturing(), 5);
    dialog.reject();  // Escape
    EXPECT_EQ(dialog.capturing(), -1);
    EXPECT_TRUE(dialog.isVisible()) << "the first Escape only ends the assignment";
    input.Connect({1, "Pad", true});
    PressOnSourceThread(1, Pad(pad::kA));
    EXPECT_EQ(presses, 1) << "no capture any more: the game has the press";
    dialog.reject();  // Cancel
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(input.Mapping(), GamepadMapping{});
    EXPECT_EQ(GamepadMapping::Load(), GamepadMapping{});
}

TEST_F(GamepadDialogTest, APressArrivingAfterTheDialogIsGoneIsDropped) {
    input.Connect({1, "Pad", true});
    {
        GamepadDialog dialog(input);
        QTest::mouseClick(Child<QRadioButton>(dialog, "own"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "assign1"), Qt::LeftButton);
        PressOnSourceThread(1, Pad(pad::kB));  // posted, not yet taken
    }
    QTest::qWait(20);  // the posted call runs (or rather, is dropped) here
    PressOnSourceThread(1, Pad(pad::kA));
    EXPECT_EQ(presses, 1) << "the capture ended with the dialog";
}

}  // namespace
}  // namespace wirbelix

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/InputTarget.h"

namespace wirbelix {
namespace {

using Kind = RemoteAction::Kind;

// The serial box's words start as events accepted at local time 0, so its first 100 ms are
// bounces; a gamepad's start empty and take its first event of each kind whatever the time.
TEST(InputDevice, WordsAtZeroDropTheFirst100MsAndEmptyWordsTakeTheFirstEvent) {
    struct Case {
        InputDevice::Words words;
        bool press;  // else a release
        int function;
        std::uint32_t time;
        Kind kind;
    };
    const Case cases[] = {
        {InputDevice::Words::AtZero, true, 0, 100, Kind::None},
        {InputDevice::Words::AtZero, true, 1, 101, Kind::ButtonDown},
        {InputDevice::Words::AtZero, false, 0, 0, Kind::None},
        {InputDevice::Words::AtZero, false, 5, 50, Kind::None},
        {InputDevice::Words::AtZero, false, 5, 0xFFFFFFFF, Kind::Command},  // earlier than 0
        {InputDevice::Words::Empty, true, 0, 100, Kind::ButtonDown},
        {InputDevice::Words::Empty, false, 1, 0, Kind::ButtonUp},
        {InputDevice::Words::Empty, false, 5, 50, Kind::Command},
        {InputDevice::Words::Empty, true, 5, 50, Kind::None},  // commands act on release
        {InputDevice::Words::Empty, false, 8, 50, Kind::None},  // no such function
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.words)) + (c.press ? " press " : " release ") +
                     std::to_string(c.function) + " @" + std::to_string(c.time));
        InputDevice device(c.words);
        const RemoteAction a = c.press ? device.Press(c.function, c.time) : device.Release(c.function, c.time);
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == Kind::Command) {
            EXPECT_EQ(a.command, kRemoteButtonCommands[c.function]);
        }
        if (c.kind == Kind::ButtonDown || c.kind == Kind::ButtonUp) {
            EXPECT_EQ(a.player, c.function);
            EXPECT_EQ(a.time, c.time);
        }
    }
}

// A device that goes lets go of exactly the players' buttons the game saw pressed, at once.
TEST(InputDevice, LetGoReleasesOnlyHeldPlayersAndIgnoresTheBounceRule) {
    InputDevice device;
    ASSERT_EQ(device.Press(1, 1000).kind, Kind::ButtonDown);
    ASSERT_EQ(device.Release(1, 1500).kind, Kind::ButtonUp);
    ASSERT_EQ(device.Press(1, 1550).kind, Kind::ButtonDown);
    EXPECT_EQ(device.LetGo(0, 1560).kind, Kind::None) << "player 0 was never pressed";
    const RemoteAction a = device.LetGo(1, 1560);  // 60 ms after the last release
    EXPECT_EQ(a.kind, Kind::ButtonUp);
    EXPECT_EQ(a.time, 1560u);
    EXPECT_EQ(device.LetGo(1, 1700).kind, Kind::None) << "released once only";
}

}  // namespace
}  // namespace wirbelix

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/GamepadInput.h"

namespace wirbelix {
namespace {

constexpr GamepadElement Pad(int index) { return {false, index}; }
constexpr GamepadElement Plain(int index) { return {true, index}; }

// What the input asked of the game, one line per call: "down 0 @1000", "up 1 @2200", "cmd 32809".
class GamepadInputTest : public ::testing::Test {
protected:
    InputTarget target{InputTarget::Game{
        [this](int player, std::uint32_t t) { calls.push_back("down " + std::to_string(player) + " @" + std::to_string(t)); },
        [this](int player, std::uint32_t t) { calls.push_back("up " + std::to_string(player) + " @" + std::to_string(t)); },
        [this](int command) { calls.push_back("cmd " + std::to_string(command)); },
    }};
    GamepadInput input{target};
    std::vector<std::string> calls;

    using Calls = std::vector<std::string>;
};

TEST_F(GamepadInputTest, PlayerButtonsPressAndReleaseWithTheirTimesAndCommandsActOnRelease) {
    input.Connect({7, "Pad", true});
    input.Button(7, Pad(pad::kLeftShoulder), true, 1000);
    input.Button(7, Pad(pad::kLeftShoulder), true, 1010);  // a repeated report of the same press
    input.Button(7, Pad(pad::kLeftShoulder), false, 2200);
    input.Button(7, Pad(pad::kStart), true, 3000);
    input.Button(7, Pad(pad::kStart), false, 3100);
    input.Button(7, Pad(pad::kGuide), true, 4000);  // no function
    input.Button(7, Pad(pad::kGuide), false, 4100);
    input.Button(99, Pad(pad::kB), true, 5000);  // unknown device
    EXPECT_EQ(calls, (Calls{"down 0 @1000", "up 0 @2200", "cmd 32809"}));
}

TEST_F(GamepadInputTest, SeveralButtonsOfOnePlayerMakeOneHold) {
    input.Connect({1, "Pad", true});
    input.Button(1, Pad(pad::kLeftShoulder), true, 1000);
    input.Button(1, Pad(pad::kA), true, 1500);
    input.Button(1, Pad(pad::kLeftShoulder), false, 1800);
    input.Button(1, Pad(pad::kA), false, 2000);
    EXPECT_EQ(calls, (Calls{"down 0 @1000", "up 0 @2000"}));
}

TEST_F(GamepadInputTest, DebounceAppliesPerDeviceAndKind) {
    input.Connect({1, "Buzzer", false});
    input.Connect({2, "Buzzer", false});
    input.SetMapping(GamepadMapping{GamepadMode::Own, {GamepadAssignment{Plain(0), -1}}});
    input.Button(1, Plain(0), true, 1000);
    input.Button(1, Plain(0), false, 1030);
    input.Button(1, Plain(0), true, 1100);   // 100 ms after the accepted press: a bounce
    input.Button(1, Plain(0), false, 1130);  // 100 ms after the accepted release: a bounce
    input.Button(2, Plain(0), true, 1050);   // the other device has its own times
    input.Button(1, Plain(0), true, 1101);   // 101 ms: accepted
    EXPECT_EQ(calls, (Calls{"down 0 @1000", "up 0 @1030", "down 0 @1050", "down 0 @1101"}));
}

TEST_F(GamepadInputTest, RemovingADeviceReleasesWhatItHeldAtThatMoment) {
    input.Connect({1, "Pad", true});
    input.Connect({2, "Pad", true});
    input.Button(1, Pad(pad::kA), true, 1000);
    input.Button(2, Pad(pad::kA), true, 1000);
    input.Button(2, Pad(pad::kStart), true, 1100);
    input.Remove(2, 1700);
    EXPECT_EQ(calls, (Calls{"down 0 @1000", "down 1 @1000", "up 1 @1700"}))
        << "the held command button does nothing";
    ASSERT_EQ(input.Devices().size(), 1u);
    // The remaining device is alone now: its A is the first player's, B the second's.
    input.Button(1, Pad(pad::kA), false, 1800);
    input.Button(1, Pad(pad::kB), true, 1900);
    EXPECT_EQ(calls.back(), "down 1 @1900");
}

TEST_F(GamepadInputTest, AButtonReleasesTheFunctionItPressedWhateverChangedMeanwhile) {
    input.Connect({1, "Pad", true});
    input.Button(1, Pad(pad::kRightShoulder), true, 1000);  // alone: the second player's
    input.Connect({2, "Pad", true});                         // now it would be the first's
    input.Button(1, Pad(pad::kRightShoulder), false, 2000);
    input.SetMapping(GamepadMapping{GamepadMode::Off, {}});
    input.Button(1, Pad(pad::kA), true, 3000);
    EXPECT_EQ(calls, (Calls{"down 1 @1000", "up 1 @2000"}));
}

TEST_F(GamepadInputTest, CaptureTakesPressesInsteadOfTheGameButReleasesStillReachIt) {
    input.Connect({1, "Pad", true});
    input.Connect({2, "Buzzer", false});
    input.Button(1, Pad(pad::kA), true, 1000);
    std::vector<std::pair<int, GamepadElement>> captured;
    input.SetCapture([&](int order, GamepadElement e) { captured.push_back({order, e}); });
    input.Button(2, Plain(6), true, 1100);
    input.Button(2, Plain(6), false, 1200);
    input.Button(1, Pad(pad::kA), false, 1300);
    input.SetCapture(nullptr);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].first, 1);
    EXPECT_EQ(captured[0].second, Plain(6));
    EXPECT_EQ(calls, (Calls{"down 0 @1000", "up 0 @1300"}));
}

}  // namespace
}  // namespace wirbelix

#include <gtest/gtest.h>

#include <string>

#include "remote/GamepadMapping.h"
#include "settings/RegistryKey.h"
#include "shell/SettingsFixture.h"

namespace wirbelix {
namespace {

constexpr GamepadElement Pad(int index) { return {false, index}; }
constexpr GamepadElement Plain(int index) { return {true, index}; }

TEST(GamepadMapping, AssignmentTextsRoundTripAndRejectWhatTheyCannotRead) {
    struct Case {
        const char* text;
        GamepadAssignment expected;
    };
    const Case cases[] = {
        {"leftshoulder", {Pad(pad::kLeftShoulder), -1}},
        {"righttrigger", {Pad(pad::kRightTrigger), -1}},
        {"a@1", {Pad(pad::kA), 0}},
        {"button0@2", {Plain(0), 1}},
        {"button255", {Plain(255), -1}},
        // Unreadable texts are no assignment at all.
        {"", {}},
        {"button256", {}},
        {"button-1", {}},
        {"button", {}},
        {"button3x", {}},
        {"a@3", {}},
        {"a@", {}},
        {"@1", {}},
        {"LeftShoulder", {}},
    };
    for (const Case& c : cases) {
        const GamepadAssignment got = ParseAssignment(c.text);
        EXPECT_EQ(got, c.expected) << c.text;
        if (!c.expected.Empty()) {
            EXPECT_EQ(FormatAssignment(got), c.text);
        }
    }
}

TEST(GamepadMapping, AutomaticModeGivesEachDeviceItsPlayerWhenTwoAreConnected) {
    const GamepadMapping automatic;
    struct Case {
        int order, count;
        bool controller;
        GamepadElement element;
        int function;
    };
    const Case cases[] = {
        // One controller: left side and A the first player, right side and B the second.
        {0, 1, true, Pad(pad::kLeftShoulder), 0},
        {0, 1, true, Pad(pad::kLeftTrigger), 0},
        {0, 1, true, Pad(pad::kA), 0},
        {0, 1, true, Pad(pad::kRightShoulder), 1},
        {0, 1, true, Pad(pad::kB), 1},
        {0, 1, true, Pad(pad::kStart), 2},
        {0, 1, true, Pad(pad::kBack), 3},
        {0, 1, true, Pad(pad::kDpadDown), 4},
        {0, 1, true, Pad(pad::kDpadUp), 5},
        {0, 1, true, Pad(pad::kX), 6},
        {0, 1, true, Pad(pad::kY), 7},
        {0, 1, true, Pad(pad::kGuide), -1},
        // A plain joystick or buzzer set: buttons 0..7 in order.
        {0, 1, false, Plain(0), 0},
        {0, 1, false, Plain(5), 5},
        {0, 1, false, Plain(8), -1},
        // Kinds do not mix: a controller element on a plain joystick means nothing.
        {0, 1, false, Pad(pad::kA), -1},
        {0, 1, true, Plain(0), -1},
        // Two devices: every player's button of a device is its own player's.
        {0, 2, true, Pad(pad::kRightShoulder), 0},
        {1, 2, true, Pad(pad::kLeftShoulder), 1},
        {1, 2, true, Pad(pad::kA), 1},
        {1, 2, false, Plain(0), 1},
        {1, 2, true, Pad(pad::kStart), 2},
        // A third device keeps its command buttons only.
        {2, 3, true, Pad(pad::kLeftShoulder), -1},
        {2, 3, true, Pad(pad::kY), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(automatic.FunctionOf(c.order, c.count, c.controller, c.element), c.function)
            << "device " << c.order << " of " << c.count << ", " << ElementName(c.element);
}

TEST(GamepadMapping, OwnModeMatchesTheAssignedDeviceAndOffIgnoresEverything) {
    GamepadMapping own;
    own.mode = GamepadMode::Own;
    own.own[0] = {Pad(pad::kA), 0};   // A of the first device
    own.own[1] = {Pad(pad::kA), 1};   // A of the second device
    own.own[2] = {Plain(3), -1};      // button 3 of any device
    EXPECT_EQ(own.FunctionOf(0, 2, true, Pad(pad::kA)), 0);
    EXPECT_EQ(own.FunctionOf(1, 2, true, Pad(pad::kA)), 1);
    EXPECT_EQ(own.FunctionOf(2, 3, true, Pad(pad::kA)), -1);
    EXPECT_EQ(own.FunctionOf(1, 2, false, Plain(3)), 2);
    EXPECT_EQ(own.FunctionOf(0, 1, true, Pad(pad::kLeftShoulder)), -1) << "no standard layout in own mode";

    GamepadMapping off;
    off.mode = GamepadMode::Off;
    EXPECT_EQ(off.FunctionOf(0, 1, true, Pad(pad::kLeftShoulder)), -1);
}

class GamepadSettings : public SettingsFixture {};

TEST_F(GamepadSettings, SavedMappingIsReadBackFromTheStoreFile) {
    EXPECT_EQ(GamepadMapping::Load(), GamepadMapping{}) << "nothing stored: automatic";
    GamepadMapping mapping;
    mapping.mode = GamepadMode::Own;
    mapping.own[0] = {Plain(4), -1};
    mapping.own[7] = {Pad(pad::kRightTrigger), 1};
    ASSERT_TRUE(mapping.Save());
    SettingsStore::Shutdown();  // read from the file, not from what is still open
    EXPECT_EQ(GamepadMapping::Load(), mapping);

    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kGamepadKey, REG_MODE_READ));
    std::string text;
    ASSERT_TRUE(key.ReadString(&text, "Function7"));
    EXPECT_EQ(text, "righttrigger@2");
    ASSERT_TRUE(key.ReadString(&text, "Function1"));
    EXPECT_EQ(text, "") << "an empty function is stored as an empty text";
}

TEST_F(GamepadSettings, UnreadableValuesGiveTheirDefaultsAndTheRestIsKept) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kGamepadKey, REG_MODE_CREATE));
        const std::uint32_t badMode = 7;
        ASSERT_TRUE(key.Write(&badMode, sizeof badMode, "Mode", REG_DWORD));
        ASSERT_TRUE(key.WriteString("nonsense@9", "Function0"));
        ASSERT_TRUE(key.WriteString("start", "Function2"));
        const std::uint32_t number = 5;  // a number where a text belongs
        ASSERT_TRUE(key.Write(&number, sizeof number, "Function3", REG_DWORD));
    }
    const GamepadMapping mapping = GamepadMapping::Load();
    EXPECT_EQ(mapping.mode, GamepadMode::Automatic);
    EXPECT_TRUE(mapping.own[0].Empty());
    EXPECT_EQ(mapping.own[2], (GamepadAssignment{Pad(pad::kStart), -1}));
    EXPECT_TRUE(mapping.own[3].Empty());
}

TEST(GamepadMapping, AutomaticLabelsNameEveryButtonOfAFunction) {
    EXPECT_EQ(AutomaticLabel(0), "Schultertaste links, Trigger links, A / Joystick: Taste 1");
    EXPECT_EQ(AutomaticLabel(2), "Start / Joystick: Taste 3");
}

TEST(GamepadMapping, FunctionsAreNamedAsTheMenuNamesTheirCommands) {
    const struct {
        int function;
        const char* label;
    } cases[] = {
        {0, "Erster Spieler (halten)"}, {1, "Zweiter Spieler (halten)"}, {2, "Starte"},
        {3, "Zeiger anhalten"},         {4, "Erster Spieler -"},         {5, "Erster Spieler +"},
        {6, "Zweiter Spieler -"},       {7, "Zweiter Spieler +"},        {8, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GamepadFunctionLabel(c.function), c.label) << c.function;
}

}  // namespace
}  // namespace wirbelix

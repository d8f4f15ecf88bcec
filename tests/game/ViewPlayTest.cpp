// The view played as the window system drives it: its frame timer ends the second player's spin
// only once that player's bar is empty, and the four star commands each count one player's stars.
#include <gtest/gtest.h>

#include <algorithm>

#include "ViewFixture.h"
#include "commands/CommandTable.h"

namespace wirbelix::test {
namespace {

using ViewPlay = ViewFixture;

TEST_F(ViewPlay, TheSecondPlayersSpinReturnsToIdleOnlyOnceHisBarIsEmpty) {
    // A full-strength spin of 21 turns swings for 8000 / (1 + 0.15 x 21) = 1928 ms, while the
    // bar, full at the release, takes 2000 ms to empty after the deceleration: for a few frames
    // the rotor rests and the bar still stands.
    CWirbelixView& v = MakeView(1024, 768);
    v.m_Engine.SetTurnCount(20.0);
    Frame();
    v.PlayerButtonDown(1, clock_.Now());
    for (int t = 0; t < 2000; t += 20) {
        Advance(20);
        Frame();
    }
    ASSERT_EQ(v.m_Engine.BarHeight(1), 768);
    v.StartSpinWithDraw(1, clock_.Now(), false, 32767);
    ASSERT_EQ(g_spinState.load(), Spinning2);

    int restingWithBar = 0;
    for (int frame = 0; frame < 2000 && g_spinState.load() != Idle; ++frame) {
        Advance(20);
        const bool swingOver = v.SpinAngleAt(clock_.Now()).swingEnded;
        Frame();
        const int bar = v.m_Engine.BarHeight(1);
        if (g_spinState.load() == Idle) {
            EXPECT_EQ(bar, 0) << "idle while the second player's bar still stands";
            EXPECT_TRUE(swingOver) << "idle before the rotor came to rest";
        } else {
            ASSERT_EQ(g_spinState.load(), Spinning2);
            EXPECT_FALSE(swingOver && bar == 0) << "the rotor rests and the bar is empty, yet the spin goes on";
            restingWithBar += swingOver;
        }
    }
    ASSERT_EQ(g_spinState.load(), Idle) << "the spin never ended";
    EXPECT_GT(restingWithBar, 0) << "the rotor never rested while the bar stood: the case is not tried";
    EXPECT_EQ(g_mixMode.load(), MixSilent);
}

TEST_F(ViewPlay, EachStarKeysCommandCountsTheRightPlayersStars) {
    struct Case {
        int key, command, player, change;
    } cases[] = {
        {vk::kF1, cmd::kStarsUp0, 0, +1},
        {vk::kF2, cmd::kStarsUp1, 1, +1},
        {vk::kF3, cmd::kStarsDown0, 0, -1},
        {vk::kF4, cmd::kStarsDown1, 1, -1},
    };
    CWirbelixView& v = MakeView(640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F" << c.key - vk::kF1 + 1);
        // The command the key stands for in the table that the menu and the keys are made from.
        const auto commands = Commands();
        const auto it = std::find_if(commands.begin(), commands.end(), [&](const CommandInfo& info) {
            return info.keys[0] == c.key || info.keys[1] == c.key;
        });
        ASSERT_NE(it, commands.end());
        EXPECT_EQ(it->id, c.command);
        const int start[2] = {3, 5};
        v.m_Stars[0] = static_cast<std::uint8_t>(start[0]);
        v.m_Stars[1] = static_cast<std::uint8_t>(start[1]);
        ASSERT_TRUE(v.OnCommand(it->id));
        EXPECT_EQ(v.m_Stars[c.player], start[c.player] + c.change);
        EXPECT_EQ(v.m_Stars[1 - c.player], start[1 - c.player]) << "the other player's stars changed";
    }
}

}  // namespace
}  // namespace wirbelix::test

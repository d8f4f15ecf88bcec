// The view played as the window system drives it: its frame timer ends the second player's spin
// only once that player's bar is empty, the four star commands each count one player's stars,
// and a resting rotor's result is told with the section the drawn rotor points into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ViewFixture.h"
#include "commands/CommandTable.h"
#include "spin/SpinResult.h"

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

struct ResultRecorder final : SpinListener {
    void SpinRested(const SpinResult& result) override { rested.push_back(result); }
    void ChargeBegan() override { ++charges; }
    std::vector<SpinResult> rested;
    int charges = 0;
};

TEST_F(ViewPlay, ARestingRotorIsToldOnceWithTheSectionTheDrawnRotorPointsInto) {
    CWirbelixView& v = MakeView(800, 600);  // the built-in dial: six sections, the die faces
    ResultRecorder results;
    v.AddSpinListener(&results);
    for (int draw : {0, 9000, 20000, 31000}) {
        SCOPED_TRACE(testing::Message() << "draw " << draw);
        results.rested.clear();
        Frame();
        const std::uint32_t press = clock_.Now();
        v.PlayerButtonDown(0, press);
        Advance(1000);
        Frame();
        v.StartSpinWithDraw(0, press + 1000, false, draw);
        for (int i = 0; i < 3000 && g_spinState.load() != Idle; ++i) {
            Advance(20);
            Frame();
        }
        ASSERT_EQ(g_spinState.load(), Idle);
        // Frames while idle tell nothing more.
        Advance(20);
        Frame();
        ASSERT_EQ(results.rested.size(), 1u);
        const SpinResult& r = results.rested[0];
        EXPECT_EQ(r.player, 0);
        EXPECT_FALSE(r.fromStart);
        EXPECT_EQ(r.holdMs, 1000);
        EXPECT_DOUBLE_EQ(r.strength, 0.5);
        EXPECT_EQ(r.sections, 6);
        EXPECT_EQ(r.restAngle, v.m_Engine.Angle());
        EXPECT_EQ(r.section, SectionAt(r.restAngle, 6));

        // The drawn rotor covers the middle of its section halfway out, and not the middle of
        // the section across the dial.
        const FrameRenderer::Layout drawn = Drawn();
        const RasterImage& background = v.m_Renderer.ScaledBackground();
        auto coveredAt = [&](int section) {
            const double cw = (section - 0.5) * (2.0 * M_PI / 6.0);
            const int x = drawn.pivotScreenX + static_cast<int>(std::lround(90.0 * std::sin(cw)));
            const int y = drawn.pivotScreenY - static_cast<int>(std::lround(90.0 * std::cos(cw)));
            const std::uint32_t dial = background.GetPixel(x - drawn.backgroundX, y - drawn.backgroundY) & 0xFFFFFF;
            return At(x, y) != dial;
        };
        EXPECT_TRUE(coveredAt(r.section)) << "section " << r.section;
        EXPECT_FALSE(coveredAt((r.section + 2) % 6 + 1)) << "section " << r.section;
    }
    // The next charge ends the result's time.
    const int before = results.charges;
    v.PlayerButtonDown(1, clock_.Now());
    Advance(20);
    Frame();
    EXPECT_EQ(results.charges, before + 1);
    Frame();
    EXPECT_EQ(results.charges, before + 1);
    v.RemoveSpinListener(&results);
}

// The resting section is lit for a moment (a quarter section beside the rotor, well inside the
// dial, is lighter than the dial), the others are not; the light goes after its time, with a new
// charge at once, and never while "Ergebnis hervorheben" is off.
TEST_F(ViewPlay, TheRestingSectionIsLitForAMoment) {
    CWirbelixView& v = MakeView(800, 600);
    auto spin = [&] {
        Frame();
        v.PlayerButtonDown(0, clock_.Now());
        Advance(700);
        Frame();
        v.StartSpinWithDraw(0, clock_.Now(), false, 4321);
        for (int i = 0; i < 3000 && !v.SpinAngleAt(clock_.Now()).swingEnded; ++i) {
            Advance(20);
            Frame();
        }
        Advance(20);
        Frame();  // the rest is noticed
        Frame();  // and drawn lit
    };
    // Whether the dial is lighter than itself a quarter section from the middle of `section`.
    auto lit = [&](int section) {
        const FrameRenderer::Layout d = Drawn();
        const RasterImage& dial = v.m_Renderer.ScaledBackground();
        const int radius = std::min({d.pivotScreenX - d.backgroundX, d.pivotScreenY - d.backgroundY,
                                     d.backgroundX + int(dial.width()) - d.pivotScreenX,
                                     d.backgroundY + int(dial.height()) - d.pivotScreenY});
        const double middle = (6 - section) % 6 * 60.0 + v.m_StepStart * (360.0 / 131072.0) + 15.0;
        const double a = middle * M_PI / 180.0;
        const int x = d.pivotScreenX - static_cast<int>(std::lround(0.7 * radius * std::sin(a)));
        const int y = d.pivotScreenY - static_cast<int>(std::lround(0.7 * radius * std::cos(a)));
        const std::uint32_t plain = dial.GetPixel(x - d.backgroundX, y - d.backgroundY) & 0xFFFFFF;
        const std::uint32_t shown = At(x, y);
        if (shown == plain) return false;
        EXPECT_GE(shown & 0xFF, plain & 0xFF);  // lighter, not some other colour
        return true;
    };
    ResultRecorder results;
    v.AddSpinListener(&results);
    spin();
    ASSERT_EQ(results.rested.size(), 1u);
    const int section = results.rested[0].section;
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(lit(s), s == section) << "section " << s << ", resting " << section;

    Advance(kResultLightMs);
    Frame();
    for (int s = 1; s <= 6; ++s) EXPECT_FALSE(lit(s)) << "after its time, section " << s;

    // A new charge ends the light before its frame is drawn.
    results.rested.clear();
    spin();
    ASSERT_EQ(results.rested.size(), 1u);
    ASSERT_TRUE(lit(results.rested[0].section));
    v.PlayerButtonDown(1, clock_.Now());
    Advance(20);
    Frame();
    for (int s = 1; s <= 6; ++s) EXPECT_FALSE(lit(s)) << "while charging, section " << s;
    v.OnStopPointer();

    ASSERT_TRUE(v.OnCommand(cmd::kHighlightResult));
    EXPECT_EQ(v.CommandChecked(cmd::kHighlightResult), 0);
    results.rested.clear();
    spin();
    ASSERT_EQ(results.rested.size(), 1u);
    for (int s = 1; s <= 6; ++s) EXPECT_FALSE(lit(s)) << "switched off, section " << s;
    v.RemoveSpinListener(&results);
}

TEST_F(ViewPlay, NewGameClearsTheStarsAndSoundOffIsSwitchedAndKept) {
    CWirbelixView& v = MakeView(640, 480);
    v.m_Stars[0] = 3;
    v.m_Stars[1] = 5;
    ASSERT_TRUE(v.OnCommand(cmd::kNewGame));
    EXPECT_EQ(v.m_Stars[0], 0);
    EXPECT_EQ(v.m_Stars[1], 0);

    EXPECT_EQ(v.CommandChecked(cmd::kSoundOff), 0);
    ASSERT_TRUE(v.OnCommand(cmd::kSoundOff));
    EXPECT_EQ(v.CommandChecked(cmd::kSoundOff), 1);
    EXPECT_EQ(g_soundOff.load(), 1);
    // Kept: a new view starts with the sound off.
    view_.reset();
    g_soundOff.store(0);
    CWirbelixView& again = MakeView(640, 480);
    EXPECT_EQ(again.CommandChecked(cmd::kSoundOff), 1);
    EXPECT_EQ(g_soundOff.load(), 1);
    ASSERT_TRUE(again.OnCommand(cmd::kSoundOff));
    EXPECT_EQ(g_soundOff.load(), 0);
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

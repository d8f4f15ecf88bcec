// "Flüssige Bewegung": a spin's rotor is drawn at the motion law's exact angle between whole
// degrees, while the game (its whole-degree angle, its ticks, its resting degree) and the
// resting frame stay exactly what they are with the option off. The option is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ViewFixture.h"
#include "commands/CommandTable.h"

namespace wirbelix::test {
namespace {

class SmoothMotion : public ViewFixture {
protected:
    struct Run {
        std::vector<int> angles;        // the game's angle after each frame
        std::vector<double> degrees;    // the rotor's angle as drawn
        std::vector<bool> between;      // drawn between whole degrees
        std::vector<std::uint32_t> ticks;  // the tick schedule: start sample and step of each
        RasterImage at500ms;            // the frame 500 ms after the release
        RasterImage resting;            // the frame once the spin is over
        int frames = 0;
    };

    // The worked spin of the motion law (6 sections, 5 turns, a press of 1200 ms, the draw
    // 16384, from angle 0: it rests at 180 after about 8.2 s), frames 20 ms apart.
    Run Spin(bool smooth) {
        view_.reset();
        ResetSoundWords();
        clock_.Set(kT0);
        StoreInt("SmoothMotion", smooth ? 1 : 0);
        CWirbelixView& v = MakeView(800, 600);
        Frame();
        v.PlayerButtonDown(0, clock_.Now());
        Advance(1200);
        v.StartSpinWithDraw(0, clock_.Now(), false, 16384);
        Run run;
        for (int i = 0; i < g_tickSchedule.count.load(); ++i) {
            run.ticks.push_back(g_tickSchedule.entries[i].startSample.load());
            run.ticks.push_back(g_tickSchedule.entries[i].step.load());
        }
        while (g_spinState.load() != Idle && run.frames < 1000) {
            Advance(20);
            Frame();
            ++run.frames;
            run.angles.push_back(v.m_Engine.Angle());
            run.degrees.push_back(Drawn().drawnDegrees);
            run.between.push_back(Drawn().drawnBetween);
            if (run.frames == 25) run.at500ms.Copy(Buffer());
        }
        Advance(20);
        Frame();
        run.resting.Copy(Buffer());
        return run;
    }

    static bool SamePixels(const RasterImage& a, const RasterImage& b) {
        return a.imageSize() == b.imageSize() && std::memcmp(a.pixelBase(), b.pixelBase(), a.imageSize()) == 0;
    }
};

TEST_F(SmoothMotion, DrawsTheLawsExactAngleAndLeavesTheGameAndTheRestingFrameAsTheyAre) {
    const Run off = Spin(false);
    const Run on = Spin(true);

    // The game is the same: angle by angle, tick by tick, the same rest.
    ASSERT_GT(off.frames, 300);
    EXPECT_EQ(on.angles, off.angles);
    EXPECT_EQ(on.ticks, off.ticks);
    ASSERT_FALSE(off.ticks.empty());
    EXPECT_EQ(off.angles.back(), 180);

    // Off, every frame shows the whole degree.
    for (std::size_t i = 0; i < off.degrees.size(); ++i) {
        EXPECT_FALSE(off.between[i]);
        EXPECT_EQ(off.degrees[i], off.angles[i]);
    }
    // On, the law's positions of the worked spin (1.0218 turns at 500 ms, 1.8687 at 1000 ms,
    // 3.0373 at 2000 ms), and never more than half a degree from the game's angle.
    const struct {
        int frame;
        double degrees;
    } law[] = {{25, 1.0218 * 360 - 360}, {50, 1.8687 * 360 - 360}, {100, 3.0373 * 360 - 1080}};
    for (const auto& at : law) {
        EXPECT_TRUE(on.between[at.frame - 1]) << at.frame;
        EXPECT_NEAR(on.degrees[at.frame - 1], at.degrees, 0.02) << at.frame;
    }
    int betweenFrames = 0;
    for (std::size_t i = 0; i < on.degrees.size(); ++i) {
        double d = std::fabs(on.degrees[i] - on.angles[i]);
        d = std::min(d, 360 - d);
        EXPECT_LE(d, 0.5) << "frame " << i + 1;
        betweenFrames += on.between[i] ? 1 : 0;
    }
    EXPECT_GT(betweenFrames, 300);  // the whole spin until the swing ends
    EXPECT_FALSE(on.between.back()) << "at rest the whole degree's copy is drawn";
    EXPECT_FALSE(SamePixels(on.at500ms, off.at500ms)) << "7.85 degrees is drawn, not 8";

    // At rest, pixel for pixel the frame without the option.
    EXPECT_TRUE(SamePixels(on.resting, off.resting));
}

TEST_F(SmoothMotion, IsOffByDefaultAndTheCommandIsStoredAndReadBack) {
    {
        CWirbelixView& v = MakeView(800, 600);
        EXPECT_EQ(v.CommandChecked(cmd::kSmoothMotion), 0);
        ASSERT_TRUE(v.OnCommand(cmd::kSmoothMotion));
        EXPECT_EQ(v.CommandChecked(cmd::kSmoothMotion), 1);
        EXPECT_EQ(ReadInt("SmoothMotion"), 1);
    }
    CWirbelixView& again = MakeView(800, 600);
    EXPECT_EQ(again.CommandChecked(cmd::kSmoothMotion), 1);
    ASSERT_TRUE(again.OnCommand(cmd::kSmoothMotion));
    EXPECT_EQ(ReadInt("SmoothMotion"), 0);
    EXPECT_EQ(MakeView(800, 600).CommandChecked(cmd::kSmoothMotion), 0);
}

}  // namespace
}  // namespace wirbelix::test

// Which section a resting rotor points into, and how the game says the result.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spin/SpinResult.h"
#include "spin/SpinSimulator.h"

namespace wirbelix {
namespace {

TEST(SectionAt, IsTheNearestRestingPlaceCountedClockwise) {
    struct Case {
        const char* what;
        int angle, sections, section;
    };
    const Case cases[] = {
        // The built-in dial: the rotor turns counter-clockwise as the angle grows, so from the
        // start (its offset points it at the six) the die faces count down.
        {"built-in, the start: the six", 0, 6, 6},
        {"built-in, 60", 60, 6, 5},
        {"built-in, 120", 120, 6, 4},
        {"built-in, 180: lower right", 180, 6, 3},
        {"built-in, 240", 240, 6, 2},
        {"built-in, 300: upper right", 300, 6, 1},
        {"a degree off the middle either way", 299, 6, 1},
        {"a degree off the middle the other way", 301, 6, 1},
        {"just before a whole turn", 359, 6, 6},
        {"four sections, a quarter turn", 90, 4, 3},
        {"four sections, just inside the start's section", 44, 4, 4},
        {"four sections, just past its boundary", 46, 4, 3},
        {"seven sections: a rounded landing place", 51, 7, 6},
        {"seven sections, two places on", 103, 7, 5},
        {"twelve sections, one place before the start", 330, 12, 1},
        {"two sections, half a turn", 180, 2, 1},
        {"an angle beyond a turn", 360 + 90, 4, 3},
        {"a negative angle", -90, 4, 1},
        {"sections below 2 count as the game's 6", 180, 1, 3},
        {"sections above 12 count as 12", 330, 40, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SectionAt(c.angle, c.sections), c.section) << c.what;
}

// The resting angle of traced spins is always a section's middle (within the rounding to whole
// degrees), and a long run of spins rests in every section.
TEST(SectionAt, TracedSpinsRestInEverySection) {
    for (int sections : {2, 3, 5, 6, 7, 12}) {
        std::vector<int> seen(static_cast<std::size_t>(sections) + 1, 0);
        for (int draw = 0; draw < 32768; draw += 257) {
            const SpinTrace t = TraceSpin(sections, 5.0, 1000, draw, 0);
            const int section = SectionAt(t.restAngle, sections);
            ASSERT_GE(section, 1) << sections << " sections, draw " << draw;
            ASSERT_LE(section, sections) << sections << " sections, draw " << draw;
            ++seen[static_cast<std::size_t>(section)];
            const double middle = (sections - section) % sections * 360.0 / sections;
            const double off = std::fmod(t.restAngle - middle + 540.0, 360.0) - 180.0;
            EXPECT_LE(std::fabs(off), 1.0) << sections << " sections, draw " << draw << ": rests at "
                                           << t.restAngle << ", section " << section;
        }
        for (int s = 1; s <= sections; ++s) EXPECT_GT(seen[static_cast<std::size_t>(s)], 0) << sections << ": " << s;
    }
}

TEST(ResultText, NamesWhoSpunAndTheSection) {
    SpinResult r;
    r.section = 4;
    EXPECT_EQ(ResultText(r), "Erster Spieler: 4");
    r.player = 1;
    r.section = 2;
    EXPECT_EQ(ResultText(r), "Zweiter Spieler: 2");
    r.player = 0;
    r.fromStart = true;
    r.section = 6;
    EXPECT_EQ(ResultText(r), "Start: 6");
}

}  // namespace
}  // namespace wirbelix

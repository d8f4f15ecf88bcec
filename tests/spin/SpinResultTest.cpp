// Which section a resting rotor points into, and how the game says the result.
#include <gtest/gtest.h>

#include <string>

#include "spin/SpinResult.h"
#include "spin/SpinSimulator.h"

namespace wirbelix {
namespace {

constexpr int kBuiltInStepStart = 10922;  // the built-in rotor's offset: 30 degrees

TEST(SectionAt, CountsClockwiseFromTwelveOClock) {
    struct Case {
        const char* what;
        int angle, stepStart, sections, section;
    };
    const Case cases[] = {
        // The built-in dial: its landing positions are the sections' middles; the rotor turns
        // counter-clockwise as the angle grows, so the die faces count down.
        {"built-in, angle 0: 30 degrees left of 12", 0, kBuiltInStepStart, 6, 6},
        {"built-in, 60", 60, kBuiltInStepStart, 6, 5},
        {"built-in, 120", 120, kBuiltInStepStart, 6, 4},
        {"built-in, 180: lower right", 180, kBuiltInStepStart, 6, 3},
        {"built-in, 240", 240, kBuiltInStepStart, 6, 2},
        {"built-in, 300: upper right", 300, kBuiltInStepStart, 6, 1},
        {"built-in, a swing's rounding off the middle", 299, kBuiltInStepStart, 6, 1},
        {"no offset, pointing up: the section right of 12", 0, 0, 4, 1},
        {"no offset, 1 degree left of 12", 1, 0, 4, 4},
        {"no offset, 89 degrees left", 89, 0, 4, 4},
        {"no offset, 91 degrees left", 91, 0, 4, 3},
        {"two sections, pointing down-left", 135, 0, 2, 2},
        {"twelve sections, 15 degrees right of 12", 345, 0, 12, 1},
        {"an offset of a whole turn is none", 91, 131072, 4, 3},
        {"a negative offset: 90 degrees right", 0, -32768, 4, 2},
        {"an angle beyond a turn", 360 + 91, 0, 4, 3},
        {"sections below 2 count as the game's 6", 180, kBuiltInStepStart, 1, 3},
        {"sections above 12 count as 12", 345, 0, 40, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SectionAt(c.angle, c.stepStart, c.sections), c.section) << c.what;
}

// The resting angle of traced spins gives a section in range, and the sections a long run of
// spins rests on are all of them (the rounding of the travel puts the rotor on a landing
// position, never between two that would give the same section twice).
TEST(SectionAt, TracedSpinsRestInEverySection) {
    for (int sections : {2, 3, 5, 6, 7, 12}) {
        std::vector<int> seen(static_cast<std::size_t>(sections) + 1, 0);
        for (int draw = 0; draw < 32768; draw += 257) {
            const SpinTrace t = TraceSpin(sections, 5.0, 1000, draw, 0);
            const int section = SectionAt(t.restAngle, kBuiltInStepStart, sections);
            ASSERT_GE(section, 1) << sections << " sections, draw " << draw;
            ASSERT_LE(section, sections) << sections << " sections, draw " << draw;
            ++seen[static_cast<std::size_t>(section)];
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

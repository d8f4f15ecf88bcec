// The key filter turns a window system's key events into real presses and releases at the
// times the window system stamped on them: auto-repeat in both of its shapes, late reading,
// a clock estimate that moves during a hold, focus loss.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/EventClock.h"
#include "platform/KeyRepeatFilter.h"

namespace wirbelix {
namespace {

constexpr int kKey = 0x76;
constexpr int kOther = 0x77;

RawKeyEvent Press(std::optional<std::uint32_t> stamp, std::uint32_t received, bool marked = false, int key = kKey) {
    return {key, true, stamp, received, marked};
}
RawKeyEvent Release(std::optional<std::uint32_t> stamp, std::uint32_t received, bool marked = false, int key = kKey) {
    return {key, false, stamp, received, marked};
}

using Changes = std::vector<KeyChange>;
const KeyChange::Kind Down = KeyChange::Down, Repeat = KeyChange::Repeat, Up = KeyChange::Up;

TEST(EventClockTest, StampsLandAtOrBeforeTheirReadingKeepingTheirDistances) {
    EventClock clock;
    // The window system's clock runs 1 000 000 ms behind the ticks; events are read 3 to 40 ms
    // late. The first event teaches the offset with its own delay; a quicker one corrects it.
    EXPECT_EQ(clock.ToTick(5000, 1005040), 1005040u);  // read 40 ms late: nothing better known yet
    EXPECT_EQ(clock.ToTick(5100, 1005103), 1005103u);  // 3 ms late: the best estimate now
    EXPECT_EQ(clock.ToTick(5200, 1005240), 1005203u);  // 40 ms late: placed 3 ms after its stamp
    // Both clocks wrap: the distances stay right across the end of the 32-bit range.
    EventClock wrapping;
    EXPECT_EQ(wrapping.ToTick(0xFFFFFFF0u, 10), 10u);
    EXPECT_EQ(wrapping.ToTick(0x10, 50), 42u);
}

TEST(EventClockTest, AnOldEstimateGivesWayToANewOneAfterTwoWindows) {
    EventClock clock;
    EXPECT_EQ(clock.ToTick(1000, 1010), 1010u);  // offset 10
    // The clocks drift 50 ms apart; the old, smaller difference is kept for a window or two,
    // then the new one counts.
    const std::uint32_t later = 1010 + 2 * EventClock::kWindowMs + 1;
    EXPECT_EQ(clock.ToTick(later - 60, later), later);
    EXPECT_EQ(clock.ToTick(later - 60 + 100, later + 100), later + 100);
}

struct FilterCase {
    const char* name;
    bool releasesFinal;
    std::vector<RawKeyEvent> events;
    std::uint32_t pollAt;  // 0: no poll
    Changes expected;
};

class KeyRepeatFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(KeyRepeatFilterCases, DecidesPressesAndReleases) {
    const FilterCase& c = GetParam();
    KeyRepeatFilter filter(c.releasesFinal);
    Changes got;
    for (const RawKeyEvent& e : c.events)
        for (const KeyChange& change : filter.Take(e)) got.push_back(change);
    if (c.pollAt != 0)
        for (const KeyChange& change : filter.Poll(c.pollAt)) got.push_back(change);
    EXPECT_EQ(got, c.expected);
}

// Stamps are the ticks plus 1000 unless a case says otherwise, so a stamp s means tick s - 1000.
INSTANTIATE_TEST_SUITE_P(
    Shapes, KeyRepeatFilterCases,
    ::testing::Values(
        // Detectable auto-repeat: presses only, then the one release.
        FilterCase{"FinalReleases", true,
                   {Press(2000, 1000), Press(2660, 1660), Press(2700, 1700), Release(2900, 1900)},
                   0,
                   {{Down, kKey, 1000}, {Repeat, kKey, 1660}, {Repeat, kKey, 1700}, {Up, kKey, 1900}}},
        // The press and release read late (the window thread was busy): their own times count.
        FilterCase{"ReadLate", true,
                   {Press(1990, 990), Press(2000, 1150), Release(2800, 1950)},
                   0,
                   {{Down, kKey, 990}, {Repeat, kKey, 1000}, {Up, kKey, 1800}}},
        // Wayland-style marks: marked releases and presses are repeats.
        FilterCase{"MarkedRepeats", true,
                   {Press(2000, 1000), Release(2660, 1660, true), Press(2660, 1660, true), Release(2900, 1900)},
                   0,
                   {{Down, kKey, 1000}, {Repeat, kKey, 1660}, {Up, kKey, 1900}}},
        // Plain X11 pairs: a release waits; a press with its stamp makes it a repeat, even when
        // read much later.
        FilterCase{"PairsWithTheSameStamp", false,
                   {Press(2000, 1000), Release(2660, 1660), Press(2660, 1745), Release(2700, 1760), Press(2700, 1761)},
                   1800,
                   {{Down, kKey, 1000}, {Repeat, kKey, 1660}, {Repeat, kKey, 1700}}},
        // A release with nothing after it is real once it has waited, at its own time.
        FilterCase{"LoneReleaseDecidedByWaiting", false,
                   {Press(2000, 1000), Release(2900, 1900)},
                   1900 + KeyRepeatFilter::kDecideMs,
                   {{Down, kKey, 1000}, {Up, kKey, 1900}}},
        FilterCase{"LoneReleaseNotYetDue", false,
                   {Press(2000, 1000), Release(2900, 1900)},
                   1900 + KeyRepeatFilter::kDecideMs - 1,
                   {{Down, kKey, 1000}}},
        // A new press with another stamp decides the waiting release as real, then presses.
        FilterCase{"QuickSecondPress", false,
                   {Press(2000, 1000), Release(2300, 1300), Press(2320, 1320)},
                   0,
                   {{Down, kKey, 1000}, {Up, kKey, 1300}, {Down, kKey, 1320}}},
        // Another key's events leave a waiting release alone.
        FilterCase{"OtherKeyBetween", false,
                   {Press(2000, 1000), Release(2660, 1660), Press(2661, 1661, false, kOther), Press(2660, 1662)},
                   0,
                   {{Down, kKey, 1000}, {Down, kOther, 1661}, {Repeat, kKey, 1660}}},
        // A release of a key never seen pressed (pressed before the window had the keyboard).
        FilterCase{"ReleaseOfAnUnknownKey", true, {Release(2000, 1000)}, 0, {}},
        // Without stamps the times are the moments the events were read.
        FilterCase{"NoStamps", true,
                   {Press(std::nullopt, 1000), Release(std::nullopt, 1400, true), Press(std::nullopt, 1400, true),
                    Release(std::nullopt, 1800)},
                   0,
                   {{Down, kKey, 1000}, {Repeat, kKey, 1400}, {Up, kKey, 1800}}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(KeyRepeatFilterTest, AHoldKeepsTheDistanceOfItsStampsWhenTheClockEstimateMoves) {
    KeyRepeatFilter filter;
    // The press is read 200 ms late and is the first event: the estimate takes that delay.
    EXPECT_EQ(filter.Take(Press(5000, 1200)), (Changes{{Down, kKey, 1200}}));
    // A quicker event teaches a better estimate; the release still ends the hold exactly
    // 700 ms after the press, not where the new estimate would put it (1701).
    filter.Take(Press(5100, 1101, false, kOther));
    EXPECT_EQ(filter.Take(Release(5700, 1950)), (Changes{{Up, kKey, 1900}}));
}

TEST(KeyRepeatFilterTest, AReleaseIsNeverPlacedAfterItWasReadAndMovesThePressBackInstead) {
    for (const bool releasesFinal : {true, false}) {
        SCOPED_TRACE(releasesFinal ? "final releases" : "release-and-press pairs");
        KeyRepeatFilter filter(releasesFinal);
        filter.Take(Press(5000, 1200));  // the first event, read 200 ms late: placed at 1200
        // Stamped 100 ms after the press but read at 1250: the hold ends when it was read, and
        // the press really was 50 ms earlier than it was reported, so the hold keeps its 100 ms.
        const Changes up{{Up, kKey, 1250, 50}};
        if (releasesFinal) {
            EXPECT_EQ(filter.Take(Release(5100, 1250)), up);
        } else {
            EXPECT_TRUE(filter.Take(Release(5100, 1250)).empty());
            EXPECT_EQ(filter.Poll(1250 + KeyRepeatFilter::kDecideMs), up);
        }
    }
}

TEST(KeyRepeatFilterTest, LosingTheKeyboardReleasesEveryKeyAtItsBestKnownTime) {
    KeyRepeatFilter filter(false);
    filter.Take(Press(2000, 1000));
    filter.Take(Press(2100, 1100, false, kOther));
    filter.Take(Release(2500, 1500));  // waits for its decision
    EXPECT_TRUE(filter.Pending());
    EXPECT_EQ(filter.ReleaseAll(1520), (Changes{{Up, kKey, 1500}, {Up, kOther, 1520}}));
    EXPECT_FALSE(filter.Held(kKey));
    EXPECT_FALSE(filter.Held(kOther));
    EXPECT_TRUE(filter.Take(Release(2600, 1600)).empty());  // the late real release is ignored
}

}  // namespace
}  // namespace wirbelix

#include <gtest/gtest.h>

#include <vector>

#include "remote/PhoneClock.h"

namespace wirbelix {
namespace {

// One exchange as the network makes it: the phone's clock is server + offset; the ping takes
// up us to the phone, the phone answers after turn us, the answer takes down us back.
struct Trip {
    std::int64_t send;  // server time of the ping, us
    std::int64_t offset, up, turn, down;
};

void Add(PhoneClock& clock, const Trip& t) {
    const std::int64_t t2 = t.send + t.up + t.offset;
    clock.Add(t.send, t2, t2 + t.turn, t.send + t.up + t.turn + t.down);
}

struct ClockCase {
    const char* name;
    std::vector<Trip> trips;
    std::int64_t offset;     // the estimate expected
    std::int64_t roundTrip;  // of the exchange that wins
};

TEST(PhoneClock, TheShortestRoundTripInTheWindowWins) {
    const std::int64_t phone = 1'700'000'000'000'000;  // a page clock far from the server's
    const ClockCase cases[] = {
        {"symmetric delays are exact", {{1000, phone, 5000, 100, 5000}}, phone, 10000},
        {"an asymmetric exchange is off by half the difference",
         {{1000, phone, 40000, 0, 2000}}, phone + 19000, 42000},
        {"the shortest round trip wins over later, asymmetric ones",
         {{1000, phone, 3000, 0, 3000}, {500000, phone, 120000, 0, 2000}, {900000, phone, 1000, 0, 90000}},
         phone, 6000},
        {"the page's own turnaround does not count", {{1000, phone, 2000, 700000, 2000}}, phone, 4000},
        {"a phone whose clock jumps: the new clock wins at once",
         {{1000, phone, 1000, 0, 1000}, {500000, phone + 3'600'000'000, 30000, 0, 50000}},
         phone + 3'600'000'000 - 10000, 80000},
        {"a jump back by less than the intervals' widths is not taken as one",
         {{1000, phone, 1000, 0, 1000}, {500000, phone - 2000, 10000, 0, 10000}}, phone, 2000},
    };
    for (const auto& c : cases) {
        PhoneClock clock;
        for (const Trip& trip : c.trips) Add(clock, trip);
        const auto best = clock.Best();
        ASSERT_TRUE(best) << c.name;
        EXPECT_EQ(best->offset, c.offset) << c.name;
        EXPECT_EQ(best->roundTrip, c.roundTrip) << c.name;
    }
}

TEST(PhoneClock, ABestExchangeLeavesTheWindowAfterItsTime) {
    PhoneClock clock;
    Add(clock, {0, 0, 500, 0, 500});
    for (std::size_t k = 1; k < kPhoneClockWindow; ++k) Add(clock, {static_cast<std::int64_t>(k) * 500000, 1000, 3000, 0, 3000});
    EXPECT_EQ(clock.Best()->roundTrip, 1000);
    Add(clock, {static_cast<std::int64_t>(kPhoneClockWindow) * 500000, 1000, 3000, 0, 3000});
    EXPECT_EQ(clock.Count(), kPhoneClockWindow);
    EXPECT_EQ(clock.Best()->roundTrip, 6000);
    EXPECT_EQ(clock.Best()->offset, 1000);
}

TEST(PhoneClock, IgnoresStampsThatCannotBe) {
    PhoneClock clock;
    EXPECT_FALSE(clock.Add(1000, 5000, 4000, 2000));     // answered before it arrived
    EXPECT_FALSE(clock.Add(1000, 5000, 900000, 2000));   // the phone took longer than the trip
    EXPECT_FALSE(clock.Best());
    EXPECT_TRUE(clock.Add(1000, 5000, 5000, 1000));      // no time at all is possible
}

}  // namespace
}  // namespace wirbelix

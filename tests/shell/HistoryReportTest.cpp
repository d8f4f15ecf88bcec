// What the history window and its export say of the spins.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "shell/HistoryReport.h"
#include "spin/SpinSimulator.h"

namespace wirbelix {
namespace {

// Runs body with the time zone tz, then restores the one before.
template <typename Body>
void InZone(const char* tz, Body body) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    setenv("TZ", tz, 1);
    tzset();
    body();
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

SpinRecord Spin(int player, bool fromStart, int section, int sections = 6) {
    SpinRecord r;
    r.player = player;
    r.fromStart = fromStart;
    r.section = section;
    r.sections = sections;
    return r;
}

TEST(HistoryReport, CsvHasAHeaderAndOneRowPerSpinWithLocalIsoTimes) {
    std::vector<SpinRecord> spins(3);
    spins[0] = {1, 1, 1'765'623'302'123, 0, false, 4, 6, 1200, 0.6, 3.75};         // 2025-12-13 10:55:02.123 UTC
    spins[1] = {2, 1, 1'751'360'400'005, 1, false, 12, 12, 0, 0.0, 2.0};            // 2025-07-01 09:00:00.005 UTC
    spins[2] = {3, 2, 1'765'623'362'000, 0, true, 1, 6, 2000, 1.0, 7.333333};
    InZone("Europe/Berlin", [&] {
        EXPECT_EQ(HistoryCsv(spins),
                  "Zeit,Spiel,Spieler,Abschnitt,Abschnitte,Haltezeit (ms),Stärke,Umdrehungen\r\n"
                  "2025-12-13T11:55:02.123+01:00,1,Erster Spieler,4,6,1200,0.6000,3.750\r\n"
                  "2025-07-01T11:00:00.005+02:00,1,Zweiter Spieler,12,12,0,0.0000,2.000\r\n"
                  "2025-12-13T11:56:02.000+01:00,2,Start,1,6,2000,1.0000,7.333\r\n");
    });
    InZone("America/St_Johns", [&] { EXPECT_EQ(IsoLocalTime(spins[0].timeMs), "2025-12-13T07:25:02.123-03:30"); });
    InZone("UTC", [&] { EXPECT_EQ(IsoLocalTime(-1), "1969-12-31T23:59:59.999+00:00"); });
}

TEST(HistoryReport, JudgesTheHistoryAsTheSimulatorJudgesItsSpins) {
    SimulationOptions options;
    options.spins = 600;
    options.sections = 7;
    const SimulationResult simulated = SpinSimulator(3).Run(options);
    std::vector<SpinRecord> spins;
    for (std::size_t s = 0; s < simulated.landings.size(); ++s)
        for (std::uint64_t n = 0; n < simulated.landings[s]; ++n) spins.push_back(Spin(n % 2, false, int(s) + 1, 7));
    const HistoryJudgement j = JudgeHistory(spins, Spinners::kAll);
    EXPECT_EQ(j.sections, 7);
    EXPECT_EQ(j.landings.spins, 600u);
    EXPECT_EQ(j.landings.landings, simulated.landings);
    EXPECT_DOUBLE_EQ(j.landings.chiSquare, simulated.chiSquare);
    EXPECT_EQ(j.landings.degreesOfFreedom, simulated.degreesOfFreedom);
    EXPECT_DOUBLE_EQ(j.landings.pValue, simulated.pValue);
    EXPECT_DOUBLE_EQ(j.landings.maxShareDeviation, simulated.maxShareDeviation);
}

TEST(HistoryReport, JudgesEachGroupOnTheNewestDial) {
    // An old dial of 4 sections, then 3 sections: only the newest dial's spins count.
    const std::vector<SpinRecord> spins = {Spin(0, false, 4, 4), Spin(1, false, 2, 4), Spin(0, false, 1, 3),
                                           Spin(0, false, 1, 3), Spin(1, false, 3, 3), Spin(0, true, 2, 3),
                                           Spin(0, true, 2, 3)};
    struct Case {
        Spinners who;
        std::vector<std::uint64_t> counts;
        std::uint64_t skipped;
    };
    const Case cases[] = {
        {Spinners::kAll, {2, 2, 1}, 2},
        {Spinners::kFirst, {2, 0, 0}, 1},
        {Spinners::kSecond, {0, 0, 1}, 1},
        {Spinners::kStart, {0, 2, 0}, 0},
    };
    for (const Case& c : cases) {
        const HistoryJudgement j = JudgeHistory(spins, c.who);
        EXPECT_EQ(j.sections, 3);
        EXPECT_EQ(j.landings.landings, c.counts) << static_cast<int>(c.who);
        EXPECT_EQ(j.skipped, c.skipped) << static_cast<int>(c.who);
    }
    // Three even counts are perfectly fair; nothing to judge gives p = 1.
    const std::vector<std::uint64_t> even = {5, 5, 5};
    EXPECT_DOUBLE_EQ(JudgeLandings(even).pValue, 1.0);
    EXPECT_DOUBLE_EQ(JudgeHistory({}, Spinners::kAll).landings.pValue, 1.0);
    EXPECT_EQ(JudgeHistory({}, Spinners::kAll).sections, 0);
}

}  // namespace
}  // namespace wirbelix

// HistoryReport: what the history of spins says, for the "Verlauf und Statistik" window and its
// export: the spins as CSV, and how evenly a group of players' spins came to rest over the
// sections, judged as `wirbelix --simulate` judges its spins.
//
// Thread contract: values and pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "settings/SpinHistory.h"
#include "spin/LandingStatistics.h"

namespace wirbelix {

// The history as CSV (RFC 4180: comma-separated, CRLF line ends, UTF-8), a header row first,
// then one row per spin in the order given: its time in ISO 8601 with the local offset
// ("2026-12-13T11:15:02.123+01:00"), the game, who spun ("Erster Spieler", "Zweiter Spieler",
// "Start"), the section, the sections, the hold in ms, the strength and the turns (decimal
// points).
std::string HistoryCsv(std::span<const SpinRecord> spins);

// ISO 8601 local time with milliseconds and offset of a moment given as ms since 1970, UTC.
std::string IsoLocalTime(std::int64_t timeMs);

// Whose spins a judgement takes.
enum class Spinners { kAll, kFirst, kSecond, kStart };

struct HistoryJudgement {
    int sections = 0;            // the dial judged: the sections of the newest spin (0: no spins)
    std::uint64_t skipped = 0;   // spins of the group made with another number of sections
    LandingStatistics landings;  // per section 1..sections (index 0 is section 1)
};

// Judges the group's spins made with the sections of the newest spin in the whole history (a
// dial of other sections cannot be judged together with it).
HistoryJudgement JudgeHistory(std::span<const SpinRecord> spins, Spinners who);

}  // namespace wirbelix

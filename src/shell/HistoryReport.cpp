#include "shell/HistoryReport.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "spin/SpinResult.h"

namespace wirbelix {

std::string IsoLocalTime(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs >= 0 ? timeMs / 1000 : (timeMs - 999) / 1000);
    const int millis = static_cast<int>(timeMs - static_cast<std::int64_t>(seconds) * 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    const long offset = tm.tm_gmtoff / 60;  // minutes east of UTC
    char text[64];
    std::snprintf(text, sizeof text, "%s.%03d%c%02ld:%02ld", date, millis, offset < 0 ? '-' : '+',
                  (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
    return text;
}

std::string HistoryCsv(std::span<const SpinRecord> spins) {
    std::string csv = "Zeit,Spiel,Spieler,Abschnitt,Abschnitte,Haltezeit (ms),Stärke,Umdrehungen\r\n";
    for (const SpinRecord& r : spins) {
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, ",%d,%d,%d,%.4f,%.3f\r\n", r.section, r.sections, r.holdMs, r.strength,
                      r.turns);
        csv += IsoLocalTime(r.timeMs) + "," + std::to_string(r.game) + "," + SpinnerName(r.player, r.fromStart) +
               numbers;
    }
    return csv;
}

HistoryJudgement JudgeHistory(std::span<const SpinRecord> spins, Spinners who) {
    HistoryJudgement j;
    if (spins.empty()) return j;
    j.sections = spins.back().sections;
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(j.sections > 0 ? j.sections : 0), 0);
    for (const SpinRecord& r : spins) {
        const bool inGroup = who == Spinners::kAll || (who == Spinners::kStart && r.fromStart) ||
                             (!r.fromStart && ((who == Spinners::kFirst && r.player == 0) ||
                                               (who == Spinners::kSecond && r.player == 1)));
        if (!inGroup) continue;
        if (r.sections != j.sections || r.section < 1 || r.section > j.sections) {
            ++j.skipped;
            continue;
        }
        ++counts[static_cast<std::size_t>(r.section - 1)];
    }
    j.landings = JudgeLandings(counts);
    return j;
}

}  // namespace wirbelix

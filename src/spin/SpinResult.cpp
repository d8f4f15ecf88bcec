#include "spin/SpinResult.h"

#include "spin/GameRules.h"

namespace wirbelix {

int SectionAt(int angle, int sections) {
    sections = CheckSections(sections);
    angle %= 360;
    if (angle < 0) angle += 360;
    // The nearest middle, counted counter-clockwise from the start (0 .. sections - 1); the
    // numbers run the other way, the start itself being the last.
    const int k = (2 * angle * sections + 360) / 720 % sections;  // round(angle x sections / 360)
    return (sections - k - 1) % sections + 1;
}

const char* SpinnerName(int player, bool fromStart) {
    return fromStart ? "Start" : player == 1 ? "Zweiter Spieler" : "Erster Spieler";
}

std::string ResultText(const SpinResult& result) {
    return std::string(SpinnerName(result.player, result.fromStart)) + ": " + std::to_string(result.section);
}

}  // namespace wirbelix

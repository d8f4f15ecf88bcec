#include "spin/SpinResult.h"

#include "spin/GameRules.h"

namespace wirbelix {

namespace {

constexpr std::int64_t kTurn = 131072;  // the rotor's angle unit: 1/131072 turn

}  // namespace

int SectionAt(int angle, int stepStart, int sections) {
    sections = CheckSections(sections);
    // The turn the rotor is drawn with (the drawing's own arithmetic), counter-clockwise, then
    // as a clockwise direction from 12 o'clock.
    std::int64_t ccw = (static_cast<std::int64_t>(angle) * kTurn / 360 + stepStart) % kTurn;
    if (ccw < 0) ccw += kTurn;
    const std::int64_t cw = (kTurn - ccw) % kTurn;
    return static_cast<int>(cw * sections / kTurn) + 1;
}

std::string ResultText(const SpinResult& result) {
    const char* who = result.fromStart ? "Start" : result.player == 1 ? "Zweiter Spieler" : "Erster Spieler";
    return std::string(who) + ": " + std::to_string(result.section);
}

}  // namespace wirbelix

// SpinResult: what a spin came to once the rotor rests, which section of the dial that is, and
// how the game says it.
//
// The sections are numbered 1 to N clockwise, starting with the section just clockwise of
// 12 o'clock, the direction in which the rotor picture points when it is not turned. On the
// built-in dial the number is the die face the section shows.
//
// Thread contract: values and pure functions; SpinListener's calls come on the window thread.
#pragma once

#include <cstdint>
#include <string>

namespace wirbelix {

struct SpinResult {
    int player = 0;           // 0 or 1 (the Start command spins as the first player)
    bool fromStart = false;   // a spin of the Start command
    int section = 1;          // 1..sections
    int sections = 6;         // the sections the spin was made with
    int holdMs = 0;           // how long the button was held (Start: the charge it stands for)
    double strength = 0.0;    // 0..1
    double turns = 0.0;       // turns the spin travelled
    int restAngle = 0;        // the rotor's resting angle, whole degrees
    std::uint32_t time = 0;   // tick time at which the rotor came to rest
};

// The section (1..sections) the rotor points into at the resting angle `angle` (whole degrees,
// as the engine keeps it), with the drawn rotor's offset stepStart (1/131072 turn): the rotor is
// drawn turned counter-clockwise by both. Sections outside 2..12 count as the game spins them.
int SectionAt(int angle, int stepStart, int sections);

// What the game says of a result: "Erster Spieler: 4", "Zweiter Spieler: 2", "Start: 6".
std::string ResultText(const SpinResult& result);

// Who hears of the game's results. Window thread.
class SpinListener {
public:
    // The rotor came to rest at the end of a spin (not after Stop, not when a new charge
    // abandoned the spin first).
    virtual void SpinRested(const SpinResult& result) = 0;
    // A player began to charge a new spin.
    virtual void ChargeBegan() = 0;

protected:
    ~SpinListener() = default;
};

}  // namespace wirbelix

// SpinResult: what a spin came to once the rotor rests, which section of the dial that is, and
// how the game says it.
//
// A section is one of the N places the rotor comes to rest at: a spin travels whole sections, so
// the rotor always rests in a section's middle, the section's boundaries half a section to each
// side (as the picture dialog's preview draws them). The sections are numbered clockwise: N is
// the section the rotor points into before any spin (turned by its offset alone), 1 the next
// one clockwise, and so on. On the built-in dial the number is the die face the section shows.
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

// The section (1..sections) of the rotor at `angle` (whole degrees, as the engine keeps it; the
// rotor is drawn turned counter-clockwise by it): the section whose middle is nearest. Sections
// outside 2..12 count as the game spins them.
int SectionAt(int angle, int sections);

// Who made a spin, as the game says it: "Erster Spieler", "Zweiter Spieler" or "Start".
const char* SpinnerName(int player, bool fromStart);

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
    // A new game began (both players' stars went to 0).
    virtual void NewGameBegan() {}

protected:
    ~SpinListener() = default;
};

}  // namespace wirbelix

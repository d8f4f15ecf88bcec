// One spin of the first player played on a shown game window on the test clock: the button held
// holdMs, then frame after frame (20 ms apart) until the game is idle again.
#pragma once

#include <cstdint>

#include "audio/SoundWords.h"
#include "game/GameView.h"
#include "game/qt/QtGameView.h"
#include "platform/TickCount.h"

namespace wirbelix::test {

// True when the game came back to Idle within a minute of game time.
inline bool PlayOneSpin(QtGameView& window, ManualTickClock& clock, std::uint32_t holdMs) {
    CWirbelixView& v = window.view();
    v.PlayerButtonDown(0, clock.Now());
    clock.Advance(holdMs);
    v.StartSpin(0, clock.Now(), false);
    for (int i = 0; i < 3000 && g_spinState.load() != Idle; ++i) {
        clock.Advance(20);
        window.Step();
    }
    return g_spinState.load() == Idle;
}

}  // namespace wirbelix::test

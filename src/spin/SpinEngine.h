// SpinEngine: the game without a window. Who may charge a spin and what a press means in each
// state, the spin a release computes (strength, travel, duration, cling and tick schedule), the
// motion law of the rotor, the bar heights and the end of a spin. The game view owns one and
// adds the window; the fairness simulator runs one alone, without a window and without the
// settings store.
//
// Thread contract: the window thread calls everything. The input sources' threads call
// PlayerButtonDown and StartSpin (through the view's input target). The mixing thread reads only
// the shared words of SoundWords.h, which the engine writes.
//
// The game input lock: every operation that reads or writes the spin fields (the game input,
// Start and Stop, BarValue, SpinAngleAt, AdvanceSpin) holds the engine's one game input lock for
// its whole run, so a key on the window thread and a button of the remote box handled at the same
// moment act one after the other, and the frame step never reads a half-written spin. The lock is
// never held while waiting for anything else. The rule is enforced by types: the bodies that need
// the lock take a GameInputLock as proof, and the settings a spin reads (m_StepCount,
// m_TurnCount) are InputGuarded values that can only be reached with that proof. The fields are
// private: the spin fields (m_PressStart to m_ReleaseBar), m_BarMode and m_LastBell are written
// only under the lock and read from outside only as a whole Record (Spin), under it. m_Angle and
// m_BarHeight are written by the frame step outside the lock and are therefore atomic words.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "spin/SpinResult.h"

namespace wirbelix {

// Proof that the caller holds an engine's game input lock. Made only inside the engine
// (SpinEngine::LockGameInput); whoever has one may call the *Locked operations and reach the
// InputGuarded values. Movable, not copyable; the lock is released when it goes.
class GameInputLock {
public:
    GameInputLock(GameInputLock&&) = default;
    GameInputLock& operator=(GameInputLock&&) = default;

private:
    friend class SpinEngine;
    explicit GameInputLock(std::mutex& m) : lock_(m) {}
    std::unique_lock<std::mutex> lock_;
};

// A value that only a holder of the game input lock may read or write: m_StepCount(lock).
template <class T>
class InputGuarded {
public:
    explicit InputGuarded(T initial) : value_(initial) {}
    T& operator()(const GameInputLock&) { return value_; }
    const T& operator()(const GameInputLock&) const { return value_; }

private:
    T value_;
};

// What the motion law gives for one moment of a spin.
struct SpinAngle {
    int angle = 0;            // rotor angle, whole degrees 0..359
    bool swingEnded = false;  // the final swing is over; the angle is the resting angle
    // The same position before its rounding to whole degrees, 0 <= degrees < 360: angle is
    // this rounded to the nearest degree (modulo 360). For drawing between whole degrees only;
    // the game (ticks, rest, sections) reads angle alone.
    double degrees = 0.0;
};

class SpinEngine {
public:
    // Sets the shared words to a new game (nothing charging or playing) and seeds the program's
    // random sequence with the tick count.
    SpinEngine();
    SpinEngine(const SpinEngine&) = delete;
    SpinEngine& operator=(const SpinEngine&) = delete;

    // ---- Game input (any input source's thread) ---------------------------------------------

    // A player's button went down at tick time `time` (a key's or a device's own time stamp).
    // Starts a charge when that is allowed, otherwise ignores the press or rings the bell (at
    // most once per player every 101 ms). Player numbers other than 0 and 1 are ignored.
    void PlayerButtonDown(int player, std::uint32_t time);

    // A player's button went up at `time`: when that player is charging, computes the spin
    // (strength from the time held, the random draw, travel rounded to whole sections, duration,
    // cling sound, tick schedule) and turns the state into that player's spin. fromStart is set
    // only by the Start command. Anything else (wrong player, no charge) changes nothing.
    void StartSpin(int player, std::uint32_t time, bool fromStart);

    // StartSpin after a hold whose press was really `earlierBy` ms before the `pressed` it was
    // reported at (its clock estimate improved during the hold): when the charge under way
    // began at `pressed`, it counts from the earlier moment. A charge begun by anything else
    // (another source's press, a later repeat) is left as it is.
    void StartSpinAfterHold(int player, std::uint32_t pressed, std::uint32_t earlierBy, std::uint32_t time);

    // StartSpin with the random draw given (0..32767, values outside are clamped) instead of
    // taken from the program's sequence; for the simulator's trace and for tests.
    void StartSpinWithDraw(int player, std::uint32_t time, bool fromStart, int randomDraw);

    // Start ("Starten ohne Balken"): a spin of player 0 with the CLING3 sound, full strength
    // from Idle (bars hidden), otherwise as strong as the last spin's deceleration time in ms
    // (bars frozen). Replaces any charge or spin under way.
    void OnStart();
    // Stop ("Zeiger anhalten"): back to Idle at once; the rotor stays where it is, the sweep or
    // the ticks stop.
    void OnStopPointer();

    // ---- Frame step support (window thread) -------------------------------------------------

    // The bar height of player (0 or 1) to draw in the frame at `now`, 0..fullHeight; may
    // return m_BarMode to 0 once hidden or frozen bars are empty. The caller stores the value in
    // m_BarHeight[player] after drawing it, player 0 before player 1.
    int BarValue(int player, std::uint32_t now, int fullHeight);

    // The motion law of the current spin at `now`: rotor angle and whether the final swing has
    // ended. Meaningful while g_spinState is Spinning1 or Spinning2; changes nothing.
    SpinAngle SpinAngleAt(std::uint32_t now) const;

    // The angle part of the frame step: while a spin runs, evaluates the motion law at `now`,
    // stores the angle in m_Angle and, when the final swing has ended, stops the ticks and
    // returns the state to Idle if player1Bar (player 1's bar value of this frame) is 0.
    // Returns whether a spin was running. Evaluating and ending under one hold of the lock keeps
    // a press on another thread from being undone by the end of the spin it replaced.
    bool AdvanceSpin(std::uint32_t now, int player1Bar);

    // ---- What a spin reads of the settings (each under the game input lock) ----------------
    int Sections() const;                  // sections of the circle, 2..12
    void SetSections(int sections);
    double TurnCount() const;              // turns of a full-strength spin, 2..20
    void SetTurnCount(double turnCount);   // checked by every spin that uses it

    // ---- The rotor and the bars as last drawn -----------------------------------------------
    // Written by the frame step on the window thread; read by a spin starting on any thread and
    // by BarValue (relaxed: the angle and heights of some recent frame are what a spin starts
    // from, and they guard no other memory).
    int Angle() const { return m_Angle.load(std::memory_order_relaxed); }
    void SetAngle(int angle) { m_Angle.store(angle, std::memory_order_relaxed); }
    int BarHeight(int player) const { return m_BarHeight[player & 1].load(std::memory_order_relaxed); }
    void SetBarHeight(int player, int height) {
        m_BarHeight[player & 1].store(height, std::memory_order_relaxed);
    }

    // ---- The current spin ---------------------------------------------------------------------
    // The spin fields as one consistent record, read under the game input lock.
    struct Record {
        std::uint32_t pressStart = 0;  // press time while charging; release time after StartSpin
        double strength = 0.0;         // 0..1
        double turns = 0.0;            // turns the spin travels
        double duration = 0.0;         // deceleration phase, seconds
        int durationMs = 0;            // duration x 1000, truncated
        std::uint32_t spinEnd = 0;     // pressStart + durationMs
        int startAngle = 0;            // the rotor's angle when the spin began
        int releaseBar = 0;            // spinning player's bar height when the spin began
        int barMode = 0;               // 0 bars follow the game, 1 hidden, 2 frozen
        std::uint32_t lastBell[2] = {0, 0};  // when the bell last rang for each player
    };
    Record Spin() const;

    // The spin whose rotor came to rest since the last call, once, its section included. Nothing
    // after Stop, or when a new charge abandoned the spin before its swing ended. Window thread,
    // after the frame step's AdvanceSpin.
    std::optional<SpinResult> TakeRest();

private:
    void ButtonDownLocked(const GameInputLock&, int player, std::uint32_t time, std::uint32_t now);
    void StartSpinLocked(const GameInputLock&, int player, std::uint32_t time, bool fromStart,
                         const int* randomDraw);
    void StartCharge(const GameInputLock&, int player, std::uint32_t time);
    void RingBell(const GameInputLock&, int player, std::uint32_t now);
    SpinAngle MotionLaw(const GameInputLock&, std::uint32_t now) const;

    // Takes the game input lock; the proof releases it when it goes.
    GameInputLock LockGameInput() const { return GameInputLock(m_InputLock); }

    // ---- What a spin reads of the settings (under the lock) ---------------------------------
    InputGuarded<int> m_StepCount{6};       // sections of the circle, 2..12
    InputGuarded<double> m_TurnCount{5.0};  // turns of a full-strength spin, 2..20

    // ---- The rotor and the bars as last drawn (see Angle and BarHeight) -----------------------
    std::atomic<int> m_Angle{0};               // rotor angle, whole degrees 0..359
    std::atomic<int> m_BarHeight[2] = {0, 0};  // each player's bar height

    // ---- The current spin (under the lock) ----------------------------------------------------
    int m_BarMode = 0;               // 0 bars follow the game, 1 hidden, 2 frozen
    std::uint32_t m_PressStart = 0;  // press time while charging; release time after StartSpin
    double m_Strength = 0.0;         // 0..1
    double m_Turns = 0.0;            // turns the spin travels
    double m_Duration = 0.0;         // deceleration phase, seconds
    int m_DurationMs = 0;            // m_Duration x 1000, truncated
    std::uint32_t m_SpinEnd = 0;     // m_PressStart + m_DurationMs
    int m_StartAngle = 0;            // m_Angle when the spin began
    int m_ReleaseBar = 0;            // spinning player's bar height when the spin began
    std::uint32_t m_LastBell[2] = {0, 0};  // when the bell last rang for each player
    bool m_FromStart = false;  // the Start command made the current spin
    int m_HoldMs = 0;          // how long its button was held
    int m_SpinSections = 6;    // the sections it was made with
    bool m_RestNoticed = true; // its rest is known (or it has none yet to give)
    std::optional<SpinResult> m_Rest;  // a rest not yet taken

    mutable std::mutex m_InputLock;  // the game input lock (see the top of this file)
};

}  // namespace wirbelix

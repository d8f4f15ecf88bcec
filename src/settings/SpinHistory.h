// SpinHistory: every result the game has had, kept in the settings file in tables of their own
// ("spins" and "games"), so that players can look back, judge the dial's fairness and export
// what happened. The newest kKept spins are kept; older ones are dropped as new ones come.
// A write is one transaction on the store's database, so a process killed at any moment leaves
// every spin recorded before it and the file readable, as with the settings.
//
// Thread contract: thread safe (the store's lock); writes wait for another process's lock as
// the store does (two seconds at most), so the game writes from a thread of its own
// (HistoryRecorder) and never from the window thread.
#pragma once

#include <cstdint>
#include <vector>

namespace wirbelix {

struct SpinRecord {
    std::int64_t id = 0;      // numbered by the store, rising
    std::int64_t game = 0;    // the game it belongs to, numbered by the store, rising
    std::int64_t timeMs = 0;  // when the rotor came to rest: milliseconds since 1970, UTC
    int player = 0;           // 0 or 1 (the Start command spins as the first player)
    bool fromStart = false;   // a spin of the Start command
    int section = 1;          // 1..sections
    int sections = 6;
    int holdMs = 0;
    double strength = 0.0;
    double turns = 0.0;
};

namespace SpinHistory {

inline constexpr int kKept = 10000;

// Records a spin in the current game (the first game begins with it when there is none yet).
// id and game of record are ignored. Returns the store's result (0 success).
int Add(const SpinRecord& record);

// Begins a new game at timeMs: the spins recorded after it belong to it.
int BeginGame(std::int64_t timeMs);

// The newest spins, at most `newest`, oldest first. A missing file is an empty history.
int Load(std::vector<SpinRecord>* out, int newest = kKept);

}  // namespace SpinHistory

}  // namespace wirbelix

// HistoryRecorder: keeps the game's results in the history (SpinHistory) as they come. It
// listens to the game view like any other listener; the writes go to a thread of its own, since
// a write waits for a disk and, at worst, for another copy of the program that holds the file,
// and the window thread never waits for either.
//
// A game begins with the program (the stars start at 0) and with "Neues Spiel"; it enters the
// history with its first spin, so starts and new games without a spin leave no empty games.
//
// A history that cannot be written (a store that can only be read, a damaged table) is said
// once on stderr; the game plays on.
//
// Thread contract: the SpinListener calls, Flush and the destructor on the window thread; the
// writes on the recorder's thread. The destructor writes what is still queued, then joins.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/Thread.h"
#include "settings/SpinHistory.h"
#include "spin/SpinResult.h"

namespace wirbelix {

class HistoryRecorder final : public SpinListener {
public:
    // wallClock: milliseconds since 1970, UTC (the system clock unless a test gives one).
    explicit HistoryRecorder(std::function<std::int64_t()> wallClock = {});
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    void SpinRested(const SpinResult& result) override;
    void ChargeBegan() override {}
    void NewGameBegan() override;

    // Waits until everything queued before it is written (or could not be): before the history
    // is read, so it holds the newest spin. Bounded by the store's own waits.
    void Flush();

private:
    struct Job {
        bool newGame = false;
        SpinRecord record;  // newGame: only timeMs counts
    };
    void Post(const Job& job);
    void Run();

    std::function<std::int64_t()> wallClock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;      // guarded by mutex_
    std::uint64_t posted_ = 0;   // guarded by mutex_: jobs queued so far
    std::uint64_t done_ = 0;     // guarded by mutex_: jobs finished so far
    bool stopping_ = false;      // guarded by mutex_
    bool failureSaid_ = false;   // recorder thread only
    bool newGamePending_ = true; // window thread only: the next spin begins a game
    WorkerThread thread_;
};

}  // namespace wirbelix

#include "shell/HistoryRecorder.h"

#include <chrono>
#include <cstdio>

#include "settings/SettingsStore.h"

namespace wirbelix {

namespace {

// A burst far beyond any real play (a spin takes seconds) is not allowed to grow without bound
// while the file is held by another program: the oldest waiting spins give way.
constexpr std::size_t kMostWaiting = 1000;

std::int64_t SystemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

HistoryRecorder::HistoryRecorder(std::function<std::int64_t()> wallClock)
    : wallClock_(wallClock ? std::move(wallClock) : std::function<std::int64_t()>(SystemMs)) {
    if (!thread_.Start([this] { Run(); }, 256 * 1024, ThreadPriority::Normal))
        std::fprintf(stderr, "Wirbelix: Der Verlauf kann nicht aufgezeichnet werden (kein Thread).\n");
}

HistoryRecorder::~HistoryRecorder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.Join();
}

void HistoryRecorder::SpinRested(const SpinResult& result) {
    Job job;
    SpinRecord& r = job.record;
    r.timeMs = wallClock_();
    r.player = result.player;
    r.fromStart = result.fromStart;
    r.section = result.section;
    r.sections = result.sections;
    r.holdMs = result.holdMs;
    r.strength = result.strength;
    r.turns = result.turns;
    if (newGamePending_) {
        newGamePending_ = false;
        Job begin;
        begin.newGame = true;
        begin.record.timeMs = r.timeMs;
        Post(begin);
    }
    Post(job);
}

void HistoryRecorder::NewGameBegan() { newGamePending_ = true; }

void HistoryRecorder::Post(const Job& job) {
    if (!thread_.Joinable()) return;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= kMostWaiting) {
            queue_.pop_front();
            ++done_;
        }
        queue_.push_back(job);
        ++posted_;
    }
    changed_.notify_all();
}

void HistoryRecorder::Flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = posted_;
    changed_.wait(lock, [&] { return done_ >= target || !thread_.Joinable(); });
}

void HistoryRecorder::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, with everything written
        const Job job = queue_.front();
        queue_.pop_front();
        lock.unlock();
        const int err = job.newGame ? SpinHistory::BeginGame(job.record.timeMs) : SpinHistory::Add(job.record);
        // A store that can only be read was said when it was opened; any other failure once here.
        if (err != kErrorSuccess && err != kErrorAccessDenied && !failureSaid_) {
            failureSaid_ = true;
            std::fprintf(stderr, "Wirbelix: Der Verlauf konnte nicht gespeichert werden (Fehler %d).\n", err);
        }
        lock.lock();
        ++done_;
        changed_.notify_all();
    }
}

}  // namespace wirbelix

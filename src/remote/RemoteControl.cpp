#include "remote/RemoteControl.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/TickCount.h"
#include "remote/SerialPort.h"

namespace wirbelix {

namespace {

// The box's debounce words, the calling thread's own: every remote-control thread starts with
// words at local time 0 and is the only one to touch them.
thread_local InputDevice t_remoteBox{InputDevice::Words::AtZero};

// Sleeps ms in short slices, returning early once stop is set.
void SleepUnlessStopped(int ms, const std::atomic<int>& stop) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(ms);
    while (stop.load(std::memory_order_acquire) == 0) {
        const auto now = steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(10)));
    }
}

}  // namespace

RemoteAction EvaluateRemoteLine(const RemoteLine& line, std::atomic<int>& timeOffset) {
    const int button = line.Button();
    if ((line.event == 'S' && button <= 3) || timeOffset.load(std::memory_order_relaxed) == 0)
        timeOffset.store(static_cast<int>(GetTickCount() - line.boxTime), std::memory_order_relaxed);
    const std::uint32_t local =
        line.boxTime + static_cast<std::uint32_t>(timeOffset.load(std::memory_order_relaxed));

    if (line.event == 'D') return t_remoteBox.Press(button, local);  // buttons 2..7: nothing
    if (line.event == 'U') return t_remoteBox.Release(button, local);
    return {};
}

int RunRemoteControl(const RemoteTarget& target) {
    RemoteLineParser parser;  // survives a change of port
    int slot = -1;
    int openedPort = -1;  // -1 forces a reopen
    while (target.stop.load(std::memory_order_acquire) == 0) {
        const int port = target.comPort.load(std::memory_order_relaxed);
        if (port != openedPort || !SerialIsAlive(slot)) {
            if (slot >= 0) SerialClose(slot);
            openedPort = port;
            slot = SerialOpen(port, kRemoteBaud, 0, 0, 8, 0);
        }
        if (slot < 0) {
            SleepUnlessStopped(kRemoteReopenMs, target.stop);
            continue;
        }

        // Every complete line is acted on before anything more is read.
        while (auto line = parser.Next()) target.input.Perform(EvaluateRemoteLine(*line, target.timeOffset));

        SerialWaitForData(slot, kRemoteWaitMs);
        const int waiting = SerialBytesAvailable(slot);
        if (waiting > 0) {
            std::uint8_t bytes[RemoteLineParser::kCapacity];
            const int want = std::min(waiting, static_cast<int>(parser.FreeSpace()));
            const int got = SerialRead(slot, bytes, want);
            if (got > 0) parser.Append({bytes, static_cast<std::size_t>(got)});
            else if (got < 0) openedPort = -1;
        }
    }
    if (slot >= 0) SerialClose(slot);
    target.done.store(1, std::memory_order_release);
    return 0;
}

void StopRemoteControl(std::atomic<int>& stop, std::atomic<int>& done) {
    while (done.load(std::memory_order_acquire) == 0) {
        stop.store(1, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool RemoteControlSource::Start() {
    Stop();
    target_.stop.store(0, std::memory_order_relaxed);
    target_.done.store(0, std::memory_order_relaxed);
    if (thread_.Start([this] { RunRemoteControl(target_); }, 32768, ThreadPriority::Normal)) return true;
    target_.done.store(1, std::memory_order_release);
    return false;
}

void RemoteControlSource::Stop() {
    if (!thread_.Joinable()) return;
    StopRemoteControl(target_.stop, target_.done);
    thread_.Join();
}

}  // namespace wirbelix

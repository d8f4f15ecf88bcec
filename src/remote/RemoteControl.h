// RemoteControl: the thread that reads the remote-control box and turns its lines into game
// input.
//
// The box has eight buttons and sends one line per button event at 9600 baud, 8N1 (framing:
// RemoteLineParser.h). The thread keeps the port chosen in the view (m_ComPort) open, reads
// and frames the lines, converts the box's time stamps into local tick time, suppresses
// bounces and acts on each accepted line:
// - buttons 0 and 1 ('D' and 'U') press and release the players' buttons, performed by the
//   input target directly on this thread with the converted box time, so the hold time
//   measured by the box decides the spin, not the latency of the line;
// - buttons 2..7 ('U' only) give their commands (kRemoteButtonCommands) to the input target,
//   which posts them to the window thread, so they run like the menu items and keys.
// The box is one device of the input target's rules (InputTarget.h).
//
// Clock offset: local time minus box time, kept in the view's m_RemoteTimeOffset (0 means not
// yet set). It is set from GetTickCount() by the first line ever evaluated, whatever its
// letter, and again by every 'S' line of buttons 0..3; 'S' lines of buttons 4..7 set it only
// while it is 0.
//
// Debounce: the input target's rule per button and event kind (InputDevice), over words that
// start at local time 0 when the thread starts.
//
// Port handling: when m_ComPort changes or the open port stops answering (or a read fails),
// the port is closed and opened anew; while it cannot be opened the open is retried every
// 200 ms. Bytes already received stay in the buffer across a change of port. Nothing is
// reported to the user.
//
// Stop handshake: the owner sets m_RemoteStop and polls m_RemoteDone every 50 ms
// (StopRemoteControl). The thread checks the stop flag between passes and while it sleeps,
// so it ends within about 100 ms (its longest wait for data), closes its port and sets
// m_RemoteDone as its last act.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Thread.h"
#include "remote/InputSource.h"
#include "remote/InputTarget.h"
#include "remote/RemoteLineParser.h"

namespace wirbelix {


// Line settings of the box: 9600 baud, no parity, one stop bit, 8 data bits, no handshake,
// DTR and RTS off.
inline constexpr std::uint32_t kRemoteBaud = 9600;

// How often a missing port is tried again, ms.
inline constexpr int kRemoteReopenMs = 200;

// How long one pass waits for received bytes, ms.
inline constexpr int kRemoteWaitMs = 100;

// Applies the clock offset rule (reading GetTickCount), converts the box time and applies the
// debounce rule to one framed line, updating timeOffset and the box's debounce words: the local
// time of the last accepted 'D' line of buttons 0 and 1 and of the last accepted 'U' line of
// buttons 0..7, which belong to the calling thread and start at 0 with it. Returns what the
// line asks for; nothing for 'S' lines, 'D' lines of buttons 2..7, lines of buttons above 7
// and bounces. Remote-control thread only.
RemoteAction EvaluateRemoteLine(const RemoteLine& line, std::atomic<int>& timeOffset);

// What the thread works on: the view's shared words and the input target it reports to.
struct RemoteTarget {
    // The port index to keep open: written by the owner on the window thread, read once per pass
    // (relaxed: a change takes effect on the next pass; it guards no other memory).
    std::atomic<int>& comPort;
    // The box clock's offset from the tick clock: the thread's own (relaxed); atomic only
    // because tests read it while the thread runs.
    std::atomic<int>& timeOffset;
    // The stop request: set by the owner (release), read by the thread before every pass
    // (acquire), so the thread sees what the owner did before it asked.
    std::atomic<int>& stop;
    // The end signal: set by the thread as its last act (release), read by the owner while it
    // waits (acquire), so the owner sees everything the thread did; cleared by the owner (relaxed)
    // before a start, which publishes it through the thread's creation.
    std::atomic<int>& done;
    const InputTarget& input;      // performs what each line asks for
};

// The thread body over a target. Returns 0 after the stop request.
int RunRemoteControl(const RemoteTarget& target);

// The owner's side of the stop handshake: unless the done flag is already set, sets the stop
// flag and sleeps 50 ms, repeated until the thread has set its done flag. Window thread.
void StopRemoteControl(std::atomic<int>& stop, std::atomic<int>& done);

// The serial box as an input source: the thread above over the owner's words and target.
// Thread contract: Start, Stop and Running on the window thread.
class RemoteControlSource final : public InputSource {
public:
    explicit RemoteControlSource(const RemoteTarget& target) : target_(target) {}
    ~RemoteControlSource() override { Stop(); }
    RemoteControlSource(const RemoteControlSource&) = delete;
    RemoteControlSource& operator=(const RemoteControlSource&) = delete;

    // Clears the stop and done flags and starts the thread with a 32 768-byte stack at normal
    // priority. When the system refuses the thread, the done flag is set at once and false is
    // returned.
    bool Start() override;
    // The stop handshake (StopRemoteControl), then waits for the thread to end.
    void Stop() override;
    // The thread has been started and not yet stopped.
    bool Running() const { return thread_.Joinable(); }

private:
    const RemoteTarget target_;
    WorkerThread thread_;
};

}  // namespace wirbelix

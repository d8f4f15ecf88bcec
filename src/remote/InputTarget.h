// InputTarget: where every input source (InputSource.h) reports, and the remote box's rules
// that every source's events pass through on their way to the game.
//
// Sources speak in the box's eight buttons, its functions: 0 and 1 are the two players' buttons
// (held to charge, released to spin), 2 to 7 act as the commands of kRemoteButtonCommands when
// released. Each device of a source (the serial box, one gamepad) has an InputDevice record,
// and the record applies the box's rules to the device's events:
// - Debounce per device and kind: a press of a player's button, or a release of a function,
//   whose local time is 0..kRemoteBounceMs (inclusive, as a signed 32-bit difference) after the
//   last accepted event of the same function and kind on the same device is dropped; an earlier
//   time (a resynchronised or wrapped clock) is accepted.
// - The hold: the record knows which players' buttons the device holds as the game was told,
//   so that a device that goes away lets go of them at that moment (LetGo), whatever the
//   debounce rule says. A source that maps its own buttons to functions keeps each button's
//   function from its press to its release, so the release reaches the player it pressed for.
// What a record accepts comes back as a RemoteAction, which the target then performs: the
// players' press and release go to the game with the event's own time, so the hold measured by
// the device decides the spin, not the latency of the report; a command is handed to the game's
// command operation, which posts it to the window thread.
//
// Thread contract: an InputDevice is touched by its source's thread only (or under the
// source's own lock); the target is constant after construction and Perform may be called from
// any source's thread at once, never while the source holds a lock of its own (the game takes
// its game input lock inside).
#pragma once

#include <cstdint>
#include <functional>

#include "commands/CommandTable.h"

namespace wirbelix {

// The number of functions: the remote box's buttons.
inline constexpr int kRemoteButtons = 8;

// The time after an accepted event of the same function and kind within which an event counts
// as a bounce, ms (inclusive).
inline constexpr std::uint32_t kRemoteBounceMs = 100;

// True when time is 0..kRemoteBounceMs after last, as a signed 32-bit difference: the event
// counts as a bounce of the last accepted one.
bool IsRemoteBounce(std::uint32_t time, std::uint32_t last);

// The commands that functions 2..7 post when released (0: the function is a player's button).
inline constexpr int kRemoteButtonCommands[kRemoteButtons] = {
    0,                  // button 0: first player's button
    0,                  // button 1: second player's button
    cmd::kStart,        // "Starte\tF5"
    cmd::kStopPointer,  // "Zeiger anhalten\tF6"
    cmd::kStarsDown0,   // "Erster Spieler -\tF3"
    cmd::kStarsUp0,     // "Erster Spieler +\tF1"
    cmd::kStarsDown1,   // "Zweiter Spieler -\tF4"
    cmd::kStarsUp1,     // "Zweiter Spieler +\tF2"
};

// What one event asks of the game.
struct RemoteAction {
    enum class Kind { None, ButtonDown, ButtonUp, Command };
    Kind kind = Kind::None;
    int player = 0;           // ButtonDown, ButtonUp: 0 or 1
    std::uint32_t time = 0;   // local tick time of the event
    int command = 0;          // Command: the command number
};

// One device as the box's rules see it: its debounce words and the players' buttons it holds.
struct InputDevice {
    // A device's words start empty: its first event of each kind is accepted. The serial box's
    // words instead start at local time 0 as if events had been accepted then (its thread keeps
    // no other state), so its events 0..100 ms after that time count as bounces.
    enum class Words { Empty, AtZero };
    explicit InputDevice(Words words = Words::Empty);

    // A function went down at time: a player's press when accepted; nothing for 2..7, which act
    // on release, or for a function outside 0..7.
    RemoteAction Press(int function, std::uint32_t time);
    // A function went up at time: a player's release or the function's command when accepted.
    RemoteAction Release(int function, std::uint32_t time);
    // The device is going: the player's button it holds is released at time, bounce or not.
    RemoteAction LetGo(int player, std::uint32_t time);

    std::uint32_t lastDown[2] = {}, lastUp[kRemoteButtons] = {};  // last accepted, local ms
    bool anyDown[2] = {}, anyUp[kRemoteButtons] = {};              // the word holds an event
    bool playerDown[2] = {};                                        // as the game was told

private:
    RemoteAction Accept(int function, std::uint32_t time);
};

class InputTarget {
public:
    // The game's side, filled in by its owner (the game view): the players' press and release
    // with the event's local time, and a command to run on the window thread. An empty
    // function drops what it would have been given.
    struct Game {
        std::function<void(int player, std::uint32_t time)> buttonDown;
        std::function<void(int player, std::uint32_t time)> buttonUp;
        std::function<void(int command)> command;
    };

    explicit InputTarget(Game game);
    InputTarget(const InputTarget&) = delete;
    InputTarget& operator=(const InputTarget&) = delete;

    // Does what an action asks; nothing for None. Any source's thread.
    void Perform(const RemoteAction& action) const;

private:
    const Game game_;
};

}  // namespace wirbelix

// KeyRepeatFilter: turns the key events of a window system into the moments a key really went
// down and really came up, whatever the keyboard's auto-repeat sends in between, each at the
// time the window system stamped on it (carried into tick time by an EventClock).
//
// Auto-repeat arrives in one of two shapes:
// - final releases: the window system sends a release only when the key is up, or marks every
//   repeated release as such (X11 with XKB's detectable auto-repeat; Wayland, where the client
//   makes the repeats itself). A release that is not marked ends the hold at once.
// - release-and-press pairs: plain X11 sends a release and a press for every repeat, both with
//   the same server time. A release then waits until the event that follows shows what it was:
//   a press of the same key with the same time makes it a repeat; any other press of that key
//   makes it real; with nothing after it for kDecideMs it is real. Whichever way, the hold ends
//   at the release's own time, not at the moment it was decided.
//
// A press of a key already held is reported as a repeat (the game passes a late one on as a new
// press); a release of a key not held is ignored. The distance between a key's press and its
// release is exactly the distance of their stamps, even if the clock estimate moved meanwhile,
// and a release is never placed later than the moment it was read. Where both cannot hold (the
// press was the first event and read late, so the estimate placed it too late), the release
// keeps its reading time and says how much earlier the press really was (earlierBy), so that
// the hold still counts in full.
//
// Thread contract: one thread (the window thread) uses an object; not thread safe.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/EventClock.h"

namespace wirbelix {

// What the filter decided about a key.
struct KeyChange {
    enum Kind { Down, Repeat, Up };
    Kind kind;
    int key;
    std::uint32_t time;  // tick time of the event that decided it
    // Up only: how much earlier than reported at its Down the press really was, in ms (0 unless
    // the clock estimate improved during the hold by more than the release's own delay).
    std::uint32_t earlierBy = 0;
    bool operator==(const KeyChange&) const = default;
};

// One key event as the window system delivered it.
struct RawKeyEvent {
    int key = 0;
    bool press = false;
    std::optional<std::uint32_t> stamp;  // the window system's time, when it gives one
    std::uint32_t received = 0;          // tick when the event was read
    bool markedRepeat = false;           // the window system says it is an auto-repeat
};

class KeyRepeatFilter {
public:
    // How long a release of a release-and-press pair waits for its press, in ms.
    static constexpr std::uint32_t kDecideMs = 50;

    explicit KeyRepeatFilter(bool releasesFinal = true) : releasesFinal_(releasesFinal) {}

    // Whether the window system's releases are final (see the top of this file).
    void SetReleasesFinal(bool releasesFinal) { releasesFinal_ = releasesFinal; }
    bool ReleasesFinal() const { return releasesFinal_; }

    // Takes one event; returns what it decided, in order (none, one, or a pending release and
    // then the press that decided it).
    std::vector<KeyChange> Take(const RawKeyEvent& event);

    // Decides the releases that have waited kDecideMs or longer at tick `now`.
    std::vector<KeyChange> Poll(std::uint32_t now);

    // Whether a release waits for its decision (its owner should Poll then).
    bool Pending() const;

    // Every key counts as up (the window lost the keyboard): a waiting release at its own time,
    // a held key at `now`.
    std::vector<KeyChange> ReleaseAll(std::uint32_t now);

    // Whether the key is held as far as the filter has decided.
    bool Held(int key) const;

private:
    struct Key {
        int key = 0;
        std::uint32_t pressStamp = 0;  // the press's stamp, or its tick without one
        std::uint32_t pressTime = 0;   // tick time of the press
        bool pending = false;          // a release waits for its decision
        std::optional<std::uint32_t> releaseStamp;
        std::uint32_t releaseTime = 0;      // tick time the hold ends if the release is real
        std::uint32_t releaseEarlierBy = 0;  // the press's correction for that release
        std::uint32_t releaseReceived = 0;  // tick when the release was read
    };

    Key* Find(int key);
    const Key* Find(int key) const;
    void Forget(int key);
    std::uint32_t TickOf(const RawKeyEvent& event);

    bool releasesFinal_;
    EventClock clock_;
    std::vector<Key> held_;  // keys held, in the order they went down
};

}  // namespace wirbelix

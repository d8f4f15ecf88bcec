// EventClock: carries the time stamps a window system puts on its input events (milliseconds
// on the window system's own clock, unsigned 32-bit and wrapping, such as the X server's time)
// into the game's tick time.
//
// Principle: an event is read some time after it happened, never before. For each event the
// difference "tick when read - stamp" is the clocks' offset plus the delay of that event; the
// smallest difference seen is the offset plus the shortest delay, which is the best estimate
// there is. A stamp carried with it lands at or before the moment the event was read, and two
// events keep exactly the distance between their stamps as long as the estimate does not move.
// So a key read late because the window thread was busy still gets the time it was pressed.
//
// The estimate is kept over a sliding window of one to two minutes, so that two clocks that run
// at slightly different rates (a remote X server) are followed rather than drifting apart.
//
// Thread contract: one thread (the window thread) uses an object; not thread safe.
#pragma once

#include <cstdint>

namespace wirbelix {

class EventClock {
public:
    // The tick time of an event stamped `stamp` on the window system's clock and read at tick
    // `received`. Never later than `received`.
    std::uint32_t ToTick(std::uint32_t stamp, std::uint32_t received);

    // The window over which the smallest difference is kept, in ms.
    static constexpr std::uint32_t kWindowMs = 60000;

private:
    bool haveCurrent_ = false;
    bool havePrevious_ = false;
    std::uint32_t current_ = 0;       // smallest difference of the current window
    std::uint32_t previous_ = 0;      // smallest difference of the window before it
    std::uint32_t currentStart_ = 0;  // tick when the current window began
};

}  // namespace wirbelix

// PhoneClock: the estimate of the offset between a phone's clock and the game's, from small
// exchanges as NTP makes them.
//
// The server stamps a ping when it sends it (t1, its own time), the page stamps it when it
// arrives (t2) and when it answers (t3), the server stamps the answer when it arrives (t4).
// The exchange's round trip is (t4 - t1) - (t3 - t2) and its offset (page minus server) is
// ((t2 - t1) + (t3 - t4)) / 2. However unequal the two directions' delays are, the true offset
// lies within half the round trip of that value, so the exchange with the shortest round trip
// among the recent ones (the last kPhoneClockWindow) is the estimate.
//
// A clock that jumps (the phone's time set, the page reloaded on another origin of its clock)
// makes a new exchange whose interval [offset - rtt/2, offset + rtt/2], widened by the
// server's stamp resolution, does not meet the best one's: then the older exchanges are
// forgotten and the new one starts the window afresh.
//
// All times are microseconds; the server's are the tick counter's milliseconds times 1000,
// unwrapped (64 bits). Exchanges with a negative round trip (stamps that cannot be) are
// ignored.
//
// Thread contract: an object belongs to one thread. Never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wirbelix {

// How many recent exchanges compete for the best.
inline constexpr std::size_t kPhoneClockWindow = 16;
// The slack for the server's stamps (whole milliseconds, each up to 1 ms late), us.
inline constexpr std::int64_t kPhoneClockSlackUs = 2000;

class PhoneClock {
public:
    struct Exchange {
        std::int64_t offset = 0;     // page minus server, us
        std::int64_t roundTrip = 0;  // us
    };

    // Adds an exchange: the server sent at t1, the page received at t2 and answered at t3,
    // the server received at t4. Returns false when it was ignored.
    bool Add(std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4);

    // The exchange with the shortest round trip in the window (the earliest of equals), or
    // nothing before the first.
    std::optional<Exchange> Best() const;

    // How many exchanges the window holds.
    std::size_t Count() const { return count_; }

    // Forgets every exchange.
    void Clear() { count_ = 0; }

private:
    Exchange window_[kPhoneClockWindow];  // oldest first
    std::size_t count_ = 0;
};

}  // namespace wirbelix

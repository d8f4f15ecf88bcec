#include "platform/EventClock.h"

namespace wirbelix {

namespace {

// Differences are compared as signed distances, so that they may wrap like the clocks do.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

}  // namespace

std::uint32_t EventClock::ToTick(std::uint32_t stamp, std::uint32_t received) {
    const std::uint32_t difference = received - stamp;
    const std::uint32_t age = received - currentStart_;
    if (!haveCurrent_ || age >= kWindowMs) {
        // A new window: the last one is kept only if it ended just now.
        havePrevious_ = haveCurrent_ && age < 2 * kWindowMs;
        previous_ = current_;
        current_ = difference;
        currentStart_ = received;
        haveCurrent_ = true;
    } else if (Before(difference, current_)) {
        current_ = difference;
    }
    std::uint32_t best = current_;
    if (havePrevious_ && Before(previous_, best)) best = previous_;
    return stamp + best;
}

}  // namespace wirbelix

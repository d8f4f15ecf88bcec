#include "remote/PhoneClock.h"

namespace wirbelix {

bool PhoneClock::Add(std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4) {
    const std::int64_t roundTrip = (t4 - t1) - (t3 - t2);
    if (roundTrip < 0 || t3 < t2) return false;
    // Halving each difference separately keeps the sum far from overflow.
    const Exchange exchange{(t2 - t1) / 2 + (t3 - t4) / 2, roundTrip};

    if (const auto best = Best()) {
        const std::int64_t gap = exchange.offset > best->offset ? exchange.offset - best->offset
                                                                : best->offset - exchange.offset;
        // The two intervals cannot both hold the true offset: one clock has jumped since.
        if (gap > (exchange.roundTrip + best->roundTrip) / 2 + kPhoneClockSlackUs) count_ = 0;
    }
    if (count_ == kPhoneClockWindow) {
        for (std::size_t k = 1; k < count_; ++k) window_[k - 1] = window_[k];
        --count_;
    }
    window_[count_++] = exchange;
    return true;
}

std::optional<PhoneClock::Exchange> PhoneClock::Best() const {
    if (count_ == 0) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t k = 1; k < count_; ++k)
        if (window_[k].roundTrip < window_[best].roundTrip) best = k;
    return window_[best];
}

}  // namespace wirbelix

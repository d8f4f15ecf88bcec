#include "game/RotorCache.h"

namespace wirbelix {

RotorCache::RotorCache() = default;
RotorCache::~RotorCache() = default;

void RotorCache::Reset(const RasterImage* rotor, int pivotX, int pivotY, int stepStart,
                       std::size_t budgetBytes) {
    while (!use_.empty()) Evict(use_.back());
    rotor_ = rotor;
    pivotX_ = pivotX;
    pivotY_ = pivotY;
    stepStart_ = stepStart;
    budget_ = budgetBytes;
    lastPixels_ = lastSpans_ = 0;
}

void RotorCache::Clear() {
    Reset(nullptr, 0, 0, 0, budget_);
    spare_.reset();
}

bool RotorCache::Holds(int degree) const {
    degree = ((degree % kDegrees) + kDegrees) % kDegrees;
    return slots_[degree].entry != nullptr;
}

void RotorCache::Evict(int degree) {
    Slot& slot = slots_[degree];
    if (!slot.entry) return;
    bytes_ -= slot.entry->image.bytes();
    use_.erase(slot.use);
    // Keep the largest evicted copy: the next rotation reuses its memory, which saves claiming
    // (and the kernel clearing) fresh pages for every rotation of a spin.
    if (!spare_ || spare_->image.bytes() < slot.entry->image.bytes()) spare_ = std::move(slot.entry);
    slot.entry.reset();
}

const RotorCache::Entry& RotorCache::At(int degree) {
    degree = ((degree % kDegrees) + kDegrees) % kDegrees;
    Slot& slot = slots_[degree];
    if (slot.entry) {
        use_.splice(use_.begin(), use_, slot.use);
        return *slot.entry;
    }
    if (rotor_ == nullptr) return empty_;

    std::unique_ptr<Entry> entry = spare_ ? std::move(spare_) : std::make_unique<Entry>();
    entry->offsetX = pivotX_;
    entry->offsetY = pivotY_;
    // A copy of another degree has about as many pixels (turning keeps the area): room for a
    // little more spares the store its growing steps.
    if (lastPixels_ > 0) entry->image.Reserve(lastPixels_ + lastPixels_ / 32, lastSpans_ + lastSpans_ / 16);
    entry->image.Rotate(*rotor_, AngleOf(degree, stepStart_), entry->offsetX, entry->offsetY);
    lastPixels_ = entry->image.visiblePixels();
    lastSpans_ = entry->image.spanCount();
    const std::size_t size = entry->image.bytes();
    // Make room: the copies used longest ago go first; the new one is kept in any case.
    while (!use_.empty() && bytes_ + size > budget_) Evict(use_.back());
    bytes_ += size;
    use_.push_front(degree);
    slot.use = use_.begin();
    slot.entry = std::move(entry);
    return *slot.entry;
}

}  // namespace wirbelix

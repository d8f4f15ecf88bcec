#include "platform/KeyRepeatFilter.h"

#include <algorithm>

namespace wirbelix {

KeyRepeatFilter::Key* KeyRepeatFilter::Find(int key) {
    for (Key& k : held_)
        if (k.key == key) return &k;
    return nullptr;
}

const KeyRepeatFilter::Key* KeyRepeatFilter::Find(int key) const {
    for (const Key& k : held_)
        if (k.key == key) return &k;
    return nullptr;
}

void KeyRepeatFilter::Forget(int key) {
    held_.erase(std::remove_if(held_.begin(), held_.end(), [key](const Key& k) { return k.key == key; }),
                held_.end());
}

bool KeyRepeatFilter::Held(int key) const { return Find(key) != nullptr; }

bool KeyRepeatFilter::Pending() const {
    return std::any_of(held_.begin(), held_.end(), [](const Key& k) { return k.pending; });
}

std::uint32_t KeyRepeatFilter::TickOf(const RawKeyEvent& event) {
    return event.stamp ? clock_.ToTick(*event.stamp, event.received) : event.received;
}

std::vector<KeyChange> KeyRepeatFilter::Take(const RawKeyEvent& event) {
    std::vector<KeyChange> changes;
    const std::uint32_t time = TickOf(event);
    Key* k = Find(event.key);
    if (event.press) {
        if (k && k->pending) {
            const bool pairedWithRelease =
                event.markedRepeat || (event.stamp && k->releaseStamp && *event.stamp == *k->releaseStamp);
            if (pairedWithRelease) {
                k->pending = false;  // the release was the auto-repeat's
            } else {
                changes.push_back({KeyChange::Up, event.key, k->releaseTime, k->releaseEarlierBy});
                Forget(event.key);
                k = nullptr;
            }
        }
        if (k) {
            changes.push_back({KeyChange::Repeat, event.key, time});
            return changes;
        }
        Key added;
        added.key = event.key;
        added.pressStamp = event.stamp.value_or(time);
        added.pressTime = time;
        held_.push_back(added);
        changes.push_back({KeyChange::Down, event.key, time});
        return changes;
    }

    // A release. A marked one is the first half of an auto-repeat pair; a second release of a
    // key whose release already waits changes nothing.
    if (!k || event.markedRepeat || k->pending) return changes;
    // The hold lasts exactly as long as the stamps say, but never ends before it began nor
    // after the release was read; ending it when read moves the press back instead.
    std::uint32_t end = time;
    std::uint32_t earlierBy = 0;
    if (event.stamp) {
        const auto held = static_cast<std::int32_t>(*event.stamp - k->pressStamp);
        end = k->pressTime + static_cast<std::uint32_t>(std::max(held, 0));
        if (static_cast<std::int32_t>(end - event.received) > 0) {
            earlierBy = end - event.received;
            end = event.received;
        }
    }
    if (releasesFinal_) {
        changes.push_back({KeyChange::Up, event.key, end, earlierBy});
        Forget(event.key);
        return changes;
    }
    k->pending = true;
    k->releaseStamp = event.stamp;
    k->releaseTime = end;
    k->releaseEarlierBy = earlierBy;
    k->releaseReceived = event.received;
    return changes;
}

std::vector<KeyChange> KeyRepeatFilter::Poll(std::uint32_t now) {
    std::vector<KeyChange> changes;
    for (const Key& k : held_)
        if (k.pending && now - k.releaseReceived >= kDecideMs)
            changes.push_back({KeyChange::Up, k.key, k.releaseTime, k.releaseEarlierBy});
    for (const KeyChange& c : changes) Forget(c.key);
    return changes;
}

std::vector<KeyChange> KeyRepeatFilter::ReleaseAll(std::uint32_t now) {
    std::vector<KeyChange> changes;
    for (const Key& k : held_)
        changes.push_back(k.pending ? KeyChange{KeyChange::Up, k.key, k.releaseTime, k.releaseEarlierBy}
                                    : KeyChange{KeyChange::Up, k.key, now});
    held_.clear();
    return changes;
}

}  // namespace wirbelix

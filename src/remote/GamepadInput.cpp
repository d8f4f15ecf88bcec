#include "remote/GamepadInput.h"

#include <algorithm>
#include <utility>

#include "remote/GamepadSource.h"

namespace wirbelix {

GamepadInput::GamepadInput(const InputTarget& target) : target_(target) {}

bool GamepadInput::Start() {
    Stop();
    GamepadSource* source = CurrentGamepadSource();
    if (!source || !source->Start(*this)) return false;
    started_ = source;
    return true;
}

void GamepadInput::Stop() {
    if (!started_) return;
    started_->Stop();
    started_ = nullptr;
}

GamepadInput::Device* GamepadInput::FindLocked(int id, int* order) {
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].info.id == id) {
            if (order) *order = static_cast<int>(i);
            return &devices_[i];
        }
    }
    return nullptr;
}

void GamepadInput::Connect(const GamepadDevice& device) {
    std::lock_guard guard(lock_);
    if (FindLocked(device.id, nullptr)) return;
    Device added;
    added.info = device;
    devices_.push_back(std::move(added));
    ++generation_;
}

void GamepadInput::Remove(int id, std::uint32_t time) {
    std::vector<RemoteAction> actions;
    {
        std::lock_guard guard(lock_);
        int order = 0;
        Device* device = FindLocked(id, &order);
        if (!device) return;
        // The players' buttons it held are released now, whatever the debounce rule says:
        // nothing else will ever release them.
        for (int player = 0; player < 2; ++player) actions.push_back(device->input.LetGo(player, time));
        devices_.erase(devices_.begin() + order);
        ++generation_;
    }
    Perform(actions);
}

void GamepadInput::Clear() {
    std::lock_guard guard(lock_);
    devices_.clear();
    ++generation_;
}

void GamepadInput::Button(int id, GamepadElement element, bool down, std::uint32_t time) {
    std::vector<RemoteAction> actions;
    Capture capture;
    int captureOrder = 0;
    {
        std::lock_guard guard(lock_);
        int order = 0;
        Device* device = FindLocked(id, &order);
        if (!device) return;
        auto& held = device->held;
        const auto it = std::find_if(held.begin(), held.end(),
                                     [&](const Held& h) { return h.element == element; });
        const auto holding = [&](int function) {
            return std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.function == function; });
        };
        if (down) {
            if (it != held.end()) return;  // already down
            if (capture_) {
                capture = capture_;
                captureOrder = order;
            } else {
                const int function = mapping_.FunctionOf(order, static_cast<int>(devices_.size()),
                                                         device->info.controller, element);
                const bool first = function >= 0 && !holding(function);
                held.push_back({element, function});
                if (first) actions.push_back(device->input.Press(function, time));
            }
        } else {
            if (it == held.end()) return;  // pressed while capturing, or never seen down
            const int function = it->function;
            held.erase(it);
            if (function >= 0 && !holding(function)) actions.push_back(device->input.Release(function, time));
        }
    }
    Perform(actions);
    if (capture) capture(captureOrder, element);
}

void GamepadInput::Perform(const std::vector<RemoteAction>& actions) const {
    for (const RemoteAction& action : actions) target_.Perform(action);
}

std::vector<GamepadDevice> GamepadInput::Devices() const {
    std::lock_guard guard(lock_);
    std::vector<GamepadDevice> list;
    for (const Device& device : devices_) list.push_back(device.info);
    return list;
}

std::uint64_t GamepadInput::DeviceGeneration() const {
    std::lock_guard guard(lock_);
    return generation_;
}

void GamepadInput::SetMapping(const GamepadMapping& mapping) {
    std::lock_guard guard(lock_);
    mapping_ = mapping;
}

GamepadMapping GamepadInput::Mapping() const {
    std::lock_guard guard(lock_);
    return mapping_;
}

void GamepadInput::SetCapture(Capture capture) {
    std::lock_guard guard(lock_);
    capture_ = std::move(capture);
}

}  // namespace wirbelix

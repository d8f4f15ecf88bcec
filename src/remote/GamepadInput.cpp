#include "remote/GamepadInput.h"

#include <algorithm>
#include <utility>

#include "remote/RemoteControl.h"

namespace wirbelix {

GamepadInput::GamepadInput(Target target) : target_(std::move(target)) {}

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
    std::vector<Action> actions;
    {
        std::lock_guard guard(lock_);
        int order = 0;
        Device* device = FindLocked(id, &order);
        if (!device) return;
        // The players' buttons it held are released now, whatever the debounce rule says:
        // nothing else will ever release them.
        for (int player = 0; player < 2; ++player)
            if (device->functionDown[player]) ReleaseLocked(*device, player, time, false, actions);
        devices_.erase(devices_.begin() + order);
        ++generation_;
    }
    Perform(actions, nullptr);
}

void GamepadInput::Clear() {
    std::lock_guard guard(lock_);
    devices_.clear();
    ++generation_;
}

void GamepadInput::Button(int id, GamepadElement element, bool down, std::uint32_t time) {
    std::vector<Action> actions;
    Capture capture;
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
                actions.push_back({Action::Kind::Capture, order, time, element});
            } else {
                const int function = mapping_.FunctionOf(order, static_cast<int>(devices_.size()),
                                                         device->info.controller, element);
                const bool first = function >= 0 && !holding(function);
                held.push_back({element, function});
                if (first) PressLocked(*device, function, time, actions);
            }
        } else {
            if (it == held.end()) return;  // pressed while capturing, or never seen down
            const int function = it->function;
            held.erase(it);
            if (function >= 0 && !holding(function)) ReleaseLocked(*device, function, time, true, actions);
        }
    }
    Perform(actions, capture);
}

void GamepadInput::PressLocked(Device& device, int function, std::uint32_t time, std::vector<Action>& out) {
    if (function > 1) return;  // the command buttons act on release
    if (device.anyDown[function] && IsRemoteBounce(time, device.lastDown[function])) return;
    device.anyDown[function] = true;
    device.lastDown[function] = time;
    device.functionDown[function] = true;
    out.push_back({Action::Kind::Down, function, time, {}});
}

void GamepadInput::ReleaseLocked(Device& device, int function, std::uint32_t time, bool debounce,
                                 std::vector<Action>& out) {
    if (debounce && device.anyUp[function] && IsRemoteBounce(time, device.lastUp[function])) return;
    device.anyUp[function] = true;
    device.lastUp[function] = time;
    if (function <= 1) {
        device.functionDown[function] = false;
        out.push_back({Action::Kind::Up, function, time, {}});
    } else {
        out.push_back({Action::Kind::Command, kRemoteButtonCommands[function], time, {}});
    }
}

void GamepadInput::Perform(const std::vector<Action>& actions, const Capture& capture) {
    for (const Action& action : actions) {
        switch (action.kind) {
            case Action::Kind::Down:
                if (target_.buttonDown) target_.buttonDown(action.value, action.time);
                break;
            case Action::Kind::Up:
                if (target_.buttonUp) target_.buttonUp(action.value, action.time);
                break;
            case Action::Kind::Command:
                if (target_.command) target_.command(action.value);
                break;
            case Action::Kind::Capture:
                if (capture) capture(action.value, action.element);
                break;
        }
    }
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

#include "remote/InputTarget.h"

#include <utility>

namespace wirbelix {

bool IsRemoteBounce(std::uint32_t time, std::uint32_t last) {
    const auto diff = static_cast<std::int32_t>(time - last);
    return diff >= 0 && diff <= static_cast<std::int32_t>(kRemoteBounceMs);
}

InputDevice::InputDevice(Words words) {
    if (words == Words::Empty) return;
    for (bool& any : anyDown) any = true;
    for (bool& any : anyUp) any = true;
}

RemoteAction InputDevice::Press(int function, std::uint32_t time) {
    if (function < 0 || function > 1) return {};
    if (anyDown[function] && IsRemoteBounce(time, lastDown[function])) return {};
    anyDown[function] = true;
    lastDown[function] = time;
    playerDown[function] = true;
    return {RemoteAction::Kind::ButtonDown, function, time, 0};
}

RemoteAction InputDevice::Release(int function, std::uint32_t time) {
    if (function < 0 || function >= kRemoteButtons) return {};
    if (anyUp[function] && IsRemoteBounce(time, lastUp[function])) return {};
    return Accept(function, time);
}

RemoteAction InputDevice::LetGo(int player, std::uint32_t time) {
    if (player < 0 || player > 1 || !playerDown[player]) return {};
    return Accept(player, time);
}

RemoteAction InputDevice::Accept(int function, std::uint32_t time) {
    anyUp[function] = true;
    lastUp[function] = time;
    if (function > 1) return {RemoteAction::Kind::Command, 0, time, kRemoteButtonCommands[function]};
    playerDown[function] = false;
    return {RemoteAction::Kind::ButtonUp, function, time, 0};
}

InputTarget::InputTarget(Game game) : game_(std::move(game)) {}

void InputTarget::Perform(const RemoteAction& action) const {
    switch (action.kind) {
        case RemoteAction::Kind::ButtonDown:
            if (game_.buttonDown) game_.buttonDown(action.player, action.time);
            break;
        case RemoteAction::Kind::ButtonUp:
            if (game_.buttonUp) game_.buttonUp(action.player, action.time);
            break;
        case RemoteAction::Kind::Command:
            if (game_.command) game_.command(action.command);
            break;
        case RemoteAction::Kind::None:
            break;
    }
}

}  // namespace wirbelix

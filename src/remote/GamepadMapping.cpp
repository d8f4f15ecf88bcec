#include "remote/GamepadMapping.h"

#include <charconv>

#include "remote/RemoteControl.h"
#include "settings/RegistryKey.h"

namespace wirbelix {

namespace {

struct ElementText {
    const char* name;   // as stored
    const char* label;  // as shown
};

// Indexed by the element numbers of pad::.
constexpr ElementText kElements[pad::kElementCount] = {
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back/Select"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "Linker Stick gedrückt"},
    {"rightstick", "Rechter Stick gedrückt"},
    {"leftshoulder", "Schultertaste links"},
    {"rightshoulder", "Schultertaste rechts"},
    {"dpup", "Steuerkreuz oben"},
    {"dpdown", "Steuerkreuz unten"},
    {"dpleft", "Steuerkreuz links"},
    {"dpright", "Steuerkreuz rechts"},
    {"misc1", "Zusatztaste"},
    {"paddle1", "Paddel 1"},
    {"paddle2", "Paddel 2"},
    {"paddle3", "Paddel 3"},
    {"paddle4", "Paddel 4"},
    {"touchpad", "Touchpad"},
    {"lefttrigger", "Trigger links"},
    {"righttrigger", "Trigger rechts"},
};

constexpr std::string_view kPlainPrefix = "button";

// The controller elements in the order they are named to the user: the players' buttons as
// the standard layout ranks them first, then the face buttons and the rest.
constexpr int kDisplayOrder[pad::kElementCount] = {
    pad::kLeftShoulder, pad::kRightShoulder, pad::kLeftTrigger, pad::kRightTrigger, pad::kA, pad::kB,
    pad::kX, pad::kY, pad::kStart, pad::kBack, pad::kGuide, pad::kDpadUp, pad::kDpadDown, pad::kDpadLeft,
    pad::kDpadRight, pad::kLeftStick, pad::kRightStick, pad::kMisc1, pad::kPaddle1, pad::kPaddle1 + 1,
    pad::kPaddle1 + 2, pad::kPaddle4, pad::kTouchpad,
};

// The players' buttons have no menu item; the other functions are named as the menu names the
// command they give.
constexpr const char* kPlayerLabels[2] = {"Erster Spieler (halten)", "Zweiter Spieler (halten)"};

constexpr const char* kModeValue = "Mode";

std::string FunctionValueName(int function) { return "Function" + std::to_string(function); }

}  // namespace

std::string ElementName(GamepadElement element) {
    if (!element.Valid()) return {};
    if (element.plain) return std::string(kPlainPrefix) + std::to_string(element.index);
    return kElements[element.index].name;
}

std::optional<GamepadElement> ParseElementName(std::string_view name) {
    for (int i = 0; i < pad::kElementCount; ++i)
        if (name == kElements[i].name) return GamepadElement{false, i};
    if (name.size() > kPlainPrefix.size() && name.substr(0, kPlainPrefix.size()) == kPlainPrefix) {
        const std::string_view digits = name.substr(kPlainPrefix.size());
        int index = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        const GamepadElement element{true, index};
        if (error == std::errc() && end == digits.data() + digits.size() && element.Valid()) return element;
    }
    return std::nullopt;
}

std::string ElementLabel(GamepadElement element) {
    if (!element.Valid()) return {};
    if (element.plain) return "Taste " + std::to_string(element.index + 1);
    return kElements[element.index].label;
}

std::string FormatAssignment(const GamepadAssignment& assignment) {
    if (assignment.Empty()) return {};
    std::string text = ElementName(assignment.element);
    if (assignment.device >= 0) text += "@" + std::to_string(assignment.device + 1);
    return text;
}

GamepadAssignment ParseAssignment(std::string_view text) {
    GamepadAssignment assignment;
    const std::size_t at = text.find('@');
    int device = -1;
    if (at != std::string_view::npos) {
        const std::string_view number = text.substr(at + 1);
        if (number == "1") device = 0;
        else if (number == "2") device = 1;
        else return assignment;
        text = text.substr(0, at);
    }
    if (const auto element = ParseElementName(text)) {
        assignment.element = *element;
        assignment.device = device;
    }
    return assignment;
}

int AutomaticFunction(bool controller, GamepadElement element) {
    if (!element.Valid() || element.plain != !controller) return -1;
    if (!controller) return element.index < kGamepadFunctions ? element.index : -1;
    switch (element.index) {
        case pad::kLeftShoulder:
        case pad::kLeftTrigger:
        case pad::kA: return 0;
        case pad::kRightShoulder:
        case pad::kRightTrigger:
        case pad::kB: return 1;
        case pad::kStart: return 2;
        case pad::kBack: return 3;
        case pad::kDpadDown: return 4;
        case pad::kDpadUp: return 5;
        case pad::kX: return 6;
        case pad::kY: return 7;
        default: return -1;
    }
}

int GamepadMapping::FunctionOf(int deviceOrder, int deviceCount, bool controller,
                               GamepadElement element) const {
    switch (mode) {
        case GamepadMode::Off: return -1;
        case GamepadMode::Own:
            for (int f = 0; f < kGamepadFunctions; ++f)
                if (!own[f].Empty() && own[f].element == element &&
                    (own[f].device < 0 || own[f].device == deviceOrder))
                    return f;
            return -1;
        case GamepadMode::Automatic: break;
    }
    const int function = AutomaticFunction(controller, element);
    if (deviceCount >= 2 && (function == 0 || function == 1)) return deviceOrder < 2 ? deviceOrder : -1;
    return function;
}

GamepadMapping GamepadMapping::Load() {
    GamepadMapping mapping;
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kGamepadKey, REG_MODE_READ)) return mapping;
    std::int32_t mode = 0;
    if (key.ReadDword(&mode, kModeValue) && static_cast<std::uint32_t>(mode) <= 2)
        mapping.mode = static_cast<GamepadMode>(mode);
    for (int f = 0; f < kGamepadFunctions; ++f) {
        std::string text;
        if (key.ReadString(&text, FunctionValueName(f).c_str())) mapping.own[f] = ParseAssignment(text);
    }
    return mapping;
}

bool GamepadMapping::Save() const {
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kGamepadKey, REG_MODE_CREATE)) return false;
    bool written = key.WriteDword(static_cast<std::int32_t>(mode), kModeValue);
    for (int f = 0; f < kGamepadFunctions; ++f) {
        // With its terminator, so that an empty assignment is stored as an empty text.
        const std::string text = FormatAssignment(own[f]);
        written = key.Write(text.c_str(), static_cast<std::uint32_t>(text.size() + 1),
                            FunctionValueName(f).c_str(), REG_SZ) && written;
    }
    return written;
}

GamepadElement AutomaticElement(bool controller, int function) {
    if (!controller) return function >= 0 && function < kGamepadFunctions ? GamepadElement{true, function} : GamepadElement{};
    for (int i : kDisplayOrder)
        if (AutomaticFunction(true, {false, i}) == function) return {false, i};
    return {};
}

std::string AutomaticLabel(int function) {
    std::string text;
    for (int i : kDisplayOrder) {
        if (AutomaticFunction(true, {false, i}) != function) continue;
        if (!text.empty()) text += ", ";
        text += kElements[i].label;
    }
    for (int i = 0; i < kGamepadFunctions; ++i) {
        if (AutomaticFunction(false, {true, i}) != function) continue;
        text += (text.empty() ? "" : " / ") + std::string("Joystick: ") + ElementLabel({true, i});
    }
    return text;
}

std::string GamepadFunctionLabel(int function) {
    if (function < 0 || function >= kGamepadFunctions) return {};
    if (function < 2) return kPlayerLabels[function];
    const CommandInfo* info = FindCommand(kRemoteButtonCommands[function]);
    return info ? std::string(CommandMenuLabel(*info)) : std::string();
}

}  // namespace wirbelix

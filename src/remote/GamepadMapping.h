// GamepadMapping: which button of a gamepad, USB buzzer set or joystick acts as which of the
// remote box's eight buttons (its functions), and how that choice is stored.
//
// Functions: 0 and 1 are the two players' buttons (held to charge, released to spin); 2 to 7
// post the commands of the box's buttons 2 to 7 (kRemoteButtonCommands: Start, stop the
// pointer, the first player's stars down and up, the second player's stars down and up).
//
// Elements: a device is either a game controller, whose buttons have standard names (the
// layout of an Xbox pad: a, b, x, y, back, guide, start, the sticks, shoulders, the d-pad and
// a few extra buttons; the two analogue triggers count as buttons too), or a plain joystick,
// whose buttons are only numbered (a buzzer set is one). Element names in the settings are the
// standard names ("leftshoulder", "lefttrigger", ...) and "button<N>" for plain buttons.
//
// Modes:
// - automatic (the default; needs no set-up): on a game controller the shoulder buttons, the
//   triggers and A/B are the players' buttons (left side and A the first player, right side
//   and B the second), Start is Start, Back stops the pointer, the d-pad down/up lowers/raises
//   the first player's stars, X/Y lowers/raises the second player's. On a plain joystick
//   buttons 0 to 7 are the functions 0 to 7. With two or more devices connected, every
//   player's button of the first device (in the order they were connected) is the first
//   player's, of the second device the second player's; later devices keep only their command
//   buttons.
// - own: each function has at most one assigned element, on any device or on the first or
//   second device connected.
// - off: gamepads are ignored.
//
// Settings: key "Software\Kivo\Wirbelix\Gamepad", value "Mode" (DWORD: 0 automatic, 1 own,
// 2 off) and "Function0" ... "Function7" (text: "" none, an element name, optionally followed
// by "@1" or "@2" for the first or second device). Values that cannot be read are taken as
// their defaults (automatic, nothing assigned); nothing else is touched.
//
// Thread contract: a plain value; Load and Save use the settings store (any thread).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote/InputTarget.h"

namespace wirbelix {

inline constexpr const char* kGamepadKey = "Software\\Kivo\\Wirbelix\\Gamepad";

// The number of functions: the remote box's buttons.
inline constexpr int kGamepadFunctions = kRemoteButtons;

// Element numbers of game controllers: the standard buttons in the order of SDL's game
// controller API (its enum values), then the two triggers.
namespace pad {
inline constexpr int kA = 0, kB = 1, kX = 2, kY = 3, kBack = 4, kGuide = 5, kStart = 6;
inline constexpr int kLeftStick = 7, kRightStick = 8, kLeftShoulder = 9, kRightShoulder = 10;
inline constexpr int kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14;
inline constexpr int kMisc1 = 15, kPaddle1 = 16, kPaddle4 = 19, kTouchpad = 20;
inline constexpr int kButtonCount = 21;  // standard buttons
inline constexpr int kLeftTrigger = 21, kRightTrigger = 22;
inline constexpr int kElementCount = 23;
// A plain joystick's buttons beyond this number cannot be assigned.
inline constexpr int kMaxPlainButton = 255;
}  // namespace pad

struct GamepadElement {
    bool plain = false;  // a numbered button of a plain joystick; else a controller element
    int index = -1;      // -1: none
    bool Valid() const { return plain ? index >= 0 && index <= pad::kMaxPlainButton
                                      : index >= 0 && index < pad::kElementCount; }
    bool operator==(const GamepadElement&) const = default;
};

// "leftshoulder", "button3"; empty for an invalid element.
std::string ElementName(GamepadElement element);
// The element of a name, or nothing for an unknown name.
std::optional<GamepadElement> ParseElementName(std::string_view name);
// The German label shown to the user: "Schultertaste links", "A", "Taste 4" (plain buttons
// counted from 1, as printed on most devices).
std::string ElementLabel(GamepadElement element);

enum class GamepadMode : std::uint32_t { Automatic = 0, Own = 1, Off = 2 };

struct GamepadAssignment {
    GamepadElement element;
    int device = -1;  // -1: any device; 0, 1: the first or second device connected
    bool Empty() const { return !element.Valid(); }
    bool operator==(const GamepadAssignment&) const = default;
};

// "a", "button3@2"; empty for an empty assignment.
std::string FormatAssignment(const GamepadAssignment& assignment);
// Reads FormatAssignment's form; an unknown or malformed text gives an empty assignment.
GamepadAssignment ParseAssignment(std::string_view text);

struct GamepadMapping {
    GamepadMode mode = GamepadMode::Automatic;
    std::array<GamepadAssignment, kGamepadFunctions> own{};

    // The function (0..7) that element of a device acts as, or -1. deviceOrder is the device's
    // place among the connected devices (0 the first connected), deviceCount how many are
    // connected; controller says whether the device is a game controller.
    int FunctionOf(int deviceOrder, int deviceCount, bool controller, GamepadElement element) const;

    // Reads the mapping from the settings; defaults for whatever is missing or unreadable.
    static GamepadMapping Load();
    // Writes mode and all eight functions. False when the store could not be written.
    bool Save() const;

    bool operator==(const GamepadMapping&) const = default;
};

// The function an element has in automatic mode on a single device, or -1.
int AutomaticFunction(bool controller, GamepadElement element);

// The foremost element a function has in automatic mode on a single device of that kind (the
// shoulder button for the players), or none.
GamepadElement AutomaticElement(bool controller, int function);

// The buttons a function has in automatic mode on a single device, as shown to the user:
// "Schultertaste links, Trigger links, A / Joystick: Taste 1".
std::string AutomaticLabel(int function);

// The German names of the functions: the players' buttons', then the menu texts of the commands
// the other functions give ("Starte"); empty for a number that is no function.
std::string GamepadFunctionLabel(int function);

}  // namespace wirbelix

// GamepadInput: gamepads, USB buzzers and joysticks as the remote box, an input source
// (InputSource.h). The installed GamepadSource (the SDL adapter) reports devices coming and
// going and their buttons going down and up, each with the local tick time at which it was
// seen; this object maps each button to a function of the box (GamepadMapping) and reports the
// functions through each device's InputDevice record to the input target:
// - the players' buttons (functions 0 and 1) press and release with the event's time, so a
//   held button charges exactly as long as it was held;
// - functions 2 to 7 give the commands of the box's buttons 2 to 7 when released.
// The box's debounce rule applies per device, as the record applies it.
//
// Holding: a function is down while any of its buttons on a device is down (automatic mode
// gives a player several buttons); the game sees one press and one release. A button keeps
// the function it had when it went down, so a change of the mapping or of the number of
// connected devices while it is held releases what it pressed. When a device disappears, every
// player's button it held is released at that moment.
//
// Capture: while a capture function is set (by the assignment dialog), a button going down is
// handed to it (with the device's place in the connection order) instead of the game; releases
// of buttons held from before still reach the game.
//
// Thread contract: Start and Stop on the window thread; the GamepadSource calls Connect,
// Remove and Button from its own thread; Devices, SetMapping, Mapping and SetCapture may be
// called from any thread. A small lock guards the state; the target and the capture function
// are called after it is released.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "remote/GamepadMapping.h"
#include "remote/InputSource.h"
#include "remote/InputTarget.h"

namespace wirbelix {

struct GamepadDevice {
    int id = 0;               // the source's identifier, unique while connected
    std::string name;         // as the device calls itself
    bool controller = false;  // a game controller with standard buttons; else a plain joystick
};

class GamepadSource;

class GamepadInput final : public InputSource {
public:
    using Capture = std::function<void(int deviceOrder, GamepadElement element)>;

    explicit GamepadInput(const InputTarget& target);
    ~GamepadInput() override { Stop(); }
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Starts the installed GamepadSource (CurrentGamepadSource) reporting to this object. False
    // when none is installed or it cannot run.
    bool Start() override;
    // Stops the source that Start started.
    void Stop() override;

    // The source's reports.
    void Connect(const GamepadDevice& device);
    void Remove(int id, std::uint32_t time);
    void Button(int id, GamepadElement element, bool down, std::uint32_t time);
    // Forgets every device without releasing anything (the source has stopped).
    void Clear();

    // The connected devices, in the order they were connected.
    std::vector<GamepadDevice> Devices() const;
    // Counts every change of the device list, so a dialog can tell when to show it anew.
    std::uint64_t DeviceGeneration() const;

    void SetMapping(const GamepadMapping& mapping);
    GamepadMapping Mapping() const;

    // Null ends the capture.
    void SetCapture(Capture capture);

private:
    struct Held {
        GamepadElement element;
        int function;
    };
    struct Device {
        GamepadDevice info;
        std::vector<Held> held;  // buttons down, with their function
        InputDevice input;       // debounce words and the players held, as the game was told
    };

    Device* FindLocked(int id, int* order);
    // Hands the actions to the target, skipping the empty ones.
    void Perform(const std::vector<RemoteAction>& actions) const;

    const InputTarget& target_;
    GamepadSource* started_ = nullptr;  // the source Start started, or null (window thread)
    mutable std::mutex lock_;
    std::vector<Device> devices_;
    std::uint64_t generation_ = 0;
    GamepadMapping mapping_;
    Capture capture_;
};

}  // namespace wirbelix

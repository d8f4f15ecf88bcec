// GamepadSource: where gamepads come from. The application installs one (SdlGamepadSource,
// SDL's joystick and game-controller input); tests install theirs or none. The game view's
// gamepad input (GamepadInput, one of its input sources) starts the installed source when the
// view's window is created and stops it before the view goes, so the source's thread reaches
// the view's press and release only while the view exists. Without an installed source the
// game is played with keyboard, menu and the serial box.
//
// Thread contract: Start and Stop on the window thread; the source reports to its input from a
// thread of its own.
#pragma once

namespace wirbelix {

class GamepadInput;

class GamepadSource {
public:
    virtual ~GamepadSource() = default;
    // Starts reporting devices and buttons to input. False when the source cannot run (the
    // game goes on without gamepads); nothing is reported then.
    virtual bool Start(GamepadInput& input) = 0;
    // Stops reporting; after it returns the input is not called any more. Does nothing when
    // not started.
    virtual void Stop() = 0;
};

// Installs source (not owned; it must outlive every view that starts it), or none when null.
// Returns the source installed before. Window thread.
GamepadSource* SetGamepadSource(GamepadSource* source);
GamepadSource* CurrentGamepadSource();

}  // namespace wirbelix

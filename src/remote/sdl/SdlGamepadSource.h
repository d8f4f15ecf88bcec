// SdlGamepadSource: SDL2's joystick and game-controller input as a GamepadSource. Every device
// SDL finds is opened: as a game controller when SDL knows its layout (its buttons then have
// the standard names, the triggers count as buttons), otherwise as a plain joystick with
// numbered buttons. Devices plugged in or pulled out while the game runs are taken up or let
// go without a message.
//
// Timing: a thread of its own pumps SDL's events as soon as a device has something to report.
// It waits on the devices' nodes (their event or raw HID nodes, opened a second time only to be
// woken) for at most 50 ms, which is also how soon a new device is noticed; a device without a
// node it may open (a virtual one, or one the user may not read) makes it pump every
// millisecond instead. SDL reads the devices and
// stamps their events inside the pump, so the moment SDL reports a button is the pump: every
// event of a pump gets the tick time read just before it. A button's time is thus the moment
// it reached the program (at most one millisecond later while polling), whatever the window
// thread is doing, and on the game's own clock (SDL's stamps count on a clock of their own).
//
// The SDL subsystem is started and stopped on the caller's thread (Start and Stop), since SDL
// counts its subsystems without a lock and the sound output starts SDL there too.
//
// Thread contract: Start and Stop on the window thread; the input is called on the source's
// thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Thread.h"
#include "remote/GamepadSource.h"

namespace wirbelix {

class SdlGamepadSource final : public GamepadSource {
public:
    SdlGamepadSource() = default;
    ~SdlGamepadSource() override;
    SdlGamepadSource(const SdlGamepadSource&) = delete;
    SdlGamepadSource& operator=(const SdlGamepadSource&) = delete;

    bool Start(GamepadInput& input) override;
    void Stop() override;

    // The number of pumps done so far. A test that changes a device waits until this has
    // grown by two to know that a whole pump began after the change.
    std::uint64_t Pumps() const { return pumps_.load(std::memory_order_acquire); }

    // The longest wait between pumps, and the period while a device cannot be waited for, ms.
    static constexpr int kIdlePumpMs = 50;
    static constexpr int kPumpMs = 1;

private:
    void Run(GamepadInput& input);

    WorkerThread thread_;
    std::atomic<int> stop_{0};
    std::atomic<std::uint64_t> pumps_{0};
    bool started_ = false;
};

// Installs a process-wide SdlGamepadSource (SetGamepadSource). Called once by the application
// at start-up.
void UseSdlGamepadSource();

}  // namespace wirbelix

// SdlGamepadSource: SDL2's joystick and game-controller input as a GamepadSource. Every device
// SDL finds is opened: as a game controller when SDL knows its layout (its buttons then have
// the standard names, the triggers count as buttons), otherwise as a plain joystick with
// numbered buttons. Devices plugged in or pulled out while the game runs are taken up or let
// go without a message.
//
// Timing: a thread of its own pumps SDL's events every millisecond while a device is
// connected (every 50 ms otherwise, which is how soon a new device is noticed). The tick time
// is read just before each pump, and an event that SDL queued during that pump gets exactly
// that time; an event queued earlier gets its age on SDL's clock subtracted. So a button's time
// is the moment it was seen, at most one pump period late, whatever the window thread is doing.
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

    // Pump periods, ms.
    static constexpr int kPumpMs = 1;
    static constexpr int kIdlePumpMs = 50;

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

#include "remote/sdl/SdlGamepadSource.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/TickCount.h"
#include "remote/GamepadInput.h"

namespace wirbelix {

static_assert(SDL_CONTROLLER_BUTTON_A == pad::kA && SDL_CONTROLLER_BUTTON_START == pad::kStart &&
                  SDL_CONTROLLER_BUTTON_LEFTSHOULDER == pad::kLeftShoulder &&
                  SDL_CONTROLLER_BUTTON_DPAD_RIGHT == pad::kDpadRight &&
                  SDL_CONTROLLER_BUTTON_TOUCHPAD == pad::kTouchpad &&
                  SDL_CONTROLLER_BUTTON_MAX == pad::kButtonCount,
              "the standard buttons are numbered as SDL numbers them");

namespace {

// A trigger counts as pressed above the first value and as released again below the second,
// so that a trigger resting half-way does not flutter.
constexpr int kTriggerDown = 16384;
constexpr int kTriggerUp = 8192;

struct OpenDevice {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // a plain joystick (not a controller)
    bool trigger[2] = {false, false};
    // The device's node, opened a second time only to wake the thread when it has something to
    // say; -1 when the device has none (a virtual one) or it cannot be opened, and the thread
    // must pump regularly.
    int wakeFd = -1;
};

class Pump {
public:
    explicit Pump(GamepadInput& input) : input_(input) {}
    ~Pump() {
        for (auto& [id, device] : open_) Close(device);
    }

    // Waits until a device has something to report, or timeoutMs pass. Devices that cannot be
    // waited for shorten the wait to pollMs.
    void Wait(int timeoutMs, int pollMs) {
        std::vector<pollfd> fds;
        std::vector<OpenDevice*> owners;
        bool regular = false;
        for (auto& [id, device] : open_) {
            if (device.wakeFd < 0) {
                regular = true;
                continue;
            }
            fds.push_back({device.wakeFd, POLLIN, 0});
            owners.push_back(&device);
        }
        if (poll(fds.data(), fds.size(), regular ? pollMs : timeoutMs) <= 0) return;
        char discard[4096];
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                // Gone, but SDL has not said so yet: pump regularly until it does, rather than
                // being woken at once again and again.
                close(owners[i]->wakeFd);
                owners[i]->wakeFd = -1;
            } else if (fds[i].revents & POLLIN) {
                while (read(fds[i].fd, discard, sizeof discard) > 0) {
                }
            }
        }
    }

    void Handle(const SDL_Event& e, std::uint32_t time) {
        switch (e.type) {
            case SDL_JOYDEVICEADDED: Add(e.jdevice.which); break;
            case SDL_JOYDEVICEREMOVED: {
                const auto it = open_.find(e.jdevice.which);
                if (it == open_.end()) break;
                input_.Remove(e.jdevice.which, time);
                Close(it->second);
                open_.erase(it);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (IsController(e.cbutton.which) && e.cbutton.button < pad::kButtonCount)
                    input_.Button(e.cbutton.which, {false, e.cbutton.button},
                                  e.type == SDL_CONTROLLERBUTTONDOWN, time);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const int which = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT    ? 0
                                  : e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? 1
                                                                                     : -1;
                const auto it = open_.find(e.caxis.which);
                if (which < 0 || it == open_.end() || !it->second.controller) break;
                bool& pressed = it->second.trigger[which];
                const bool now = pressed ? e.caxis.value >= kTriggerUp : e.caxis.value > kTriggerDown;
                if (now == pressed) break;
                pressed = now;
                input_.Button(e.caxis.which, {false, which == 0 ? pad::kLeftTrigger : pad::kRightTrigger}, now,
                              time);
                break;
            }
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP: {
                const auto it = open_.find(e.jbutton.which);
                if (it != open_.end() && it->second.joystick)
                    input_.Button(e.jbutton.which, {true, e.jbutton.button}, e.type == SDL_JOYBUTTONDOWN, time);
                break;
            }
            default: break;  // every other event of the process's queue is of no use here
        }
    }

private:
    bool IsController(SDL_JoystickID id) const {
        const auto it = open_.find(id);
        return it != open_.end() && it->second.controller;
    }

    void Add(int index) {
        OpenDevice device;
        SDL_Joystick* joystick = nullptr;
        const char* name = nullptr;
        if (SDL_IsGameController(index)) {
            device.controller = SDL_GameControllerOpen(index);
            if (!device.controller) return;
            joystick = SDL_GameControllerGetJoystick(device.controller);
            name = SDL_GameControllerName(device.controller);
        } else {
            device.joystick = joystick = SDL_JoystickOpen(index);
            if (!joystick) return;
            name = SDL_JoystickName(joystick);
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        if (open_.count(id)) {  // reported twice: keep the first
            Close(device);
            return;
        }
        // An event node (/dev/input/event*) or, for devices SDL drives itself, a raw HID node
        // (/dev/hidraw*): every reader of either gets every report.
        if (const char* path = SDL_JoystickPath(joystick); path && std::strncmp(path, "/dev/", 5) == 0)
            device.wakeFd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        open_.emplace(id, device);
        input_.Connect(GamepadDevice{id, name ? name : "", device.controller != nullptr});
    }

    static void Close(OpenDevice& device) {
        if (device.controller) SDL_GameControllerClose(device.controller);
        if (device.joystick) SDL_JoystickClose(device.joystick);
        if (device.wakeFd >= 0) close(device.wakeFd);
        device = OpenDevice{};
    }

    GamepadInput& input_;
    std::map<SDL_JoystickID, OpenDevice> open_;
};

}  // namespace

SdlGamepadSource::~SdlGamepadSource() { Stop(); }

bool SdlGamepadSource::Start(GamepadInput& input) {
    Stop();
    // SIGINT and SIGTERM stay the program's own (see the sound device); gamepads are read
    // whichever window has the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    stop_.store(0, std::memory_order_relaxed);
    if (!thread_.Start([this, &input] { Run(input); }, 65536, ThreadPriority::Normal)) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    started_ = true;
    return true;
}

void SdlGamepadSource::Stop() {
    if (!started_) return;
    stop_.store(1, std::memory_order_release);
    thread_.Join();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void SdlGamepadSource::Run(GamepadInput& input) {
    {
        Pump pump(input);
        SDL_Event events[32];
        while (stop_.load(std::memory_order_acquire) == 0) {
            const std::uint32_t tick = GetTickCount();
            SDL_PumpEvents();
            int n = 0;
            while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
                for (int i = 0; i < n; ++i) pump.Handle(events[i], tick);
            pumps_.fetch_add(1, std::memory_order_release);
            pump.Wait(kIdlePumpMs, kPumpMs);
        }
    }  // the devices are closed on this thread
    input.Clear();
    // SDL keeps per-thread data (its error text, set for instance when a virtual device has no
    // path) that it frees by itself only for threads it started.
    SDL_TLSCleanup();
}

void UseSdlGamepadSource() {
    static SdlGamepadSource source;
    SetGamepadSource(&source);
}

}  // namespace wirbelix

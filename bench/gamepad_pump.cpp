// The gamepad source's cost and delay: the CPU the pumping thread takes with a controller
// connected (pumped every millisecond) and without (every 50 ms), and the time from a button's
// change to the game's press, on SDL's virtual controller.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "remote/GamepadInput.h"
#include "remote/sdl/SdlGamepadSource.h"

namespace wirbelix {
namespace {

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Pad {
    Pad() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
        joystick = SDL_JoystickOpen(index);
    }
    ~Pad() {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_Joystick* joystick = nullptr;
};

// CPU share of the whole process (the benchmark's own thread sleeps) while the source runs.
void BM_PumpCpu(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    {
        std::unique_ptr<Pad> pad;
        if (state.range(0)) pad = std::make_unique<Pad>();
        InputTarget target{InputTarget::Game{}};
        GamepadInput input{target};
        SdlGamepadSource source;
        source.Start(input);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        double cpu = 0, wall = 0;
        for (auto _ : state) {
            const double c0 = ProcessCpuSeconds();
            const auto w0 = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            cpu += ProcessCpuSeconds() - c0;
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        }
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["pumps_per_s"] = static_cast<double>(source.Pumps()) / (wall + 0.2);
        source.Stop();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
BENCHMARK(BM_PumpCpu)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// Real time from setting a virtual button to the game's press operation being called.
void BM_PressToGame(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    {
        Pad pad;
        std::atomic<int> presses{0};
        InputTarget target{InputTarget::Game{[&](int, std::uint32_t) { presses.fetch_add(1); },
                                             [&](int, std::uint32_t) { presses.fetch_add(1); }, nullptr}};
        GamepadInput input{target};
        SdlGamepadSource source;
        source.Start(input);
        while (input.Devices().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool down = false;
        for (auto _ : state) {
            const int before = presses.load();
            down = !down;
            const auto t0 = std::chrono::steady_clock::now();
            SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, down ? 1 : 0);
            while (presses.load() == before) {
            }
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            // Past the debounce time of the last event of the same kind.
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        }
        source.Stop();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
BENCHMARK(BM_PressToGame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wirbelix

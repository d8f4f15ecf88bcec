// Gamepads through SDL's virtual joysticks: the real SDL input, the real game view started as
// the program starts it, a hand-set clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "WaitUntil.h"
#include "commands/CommandTable.h"
#include "game/ViewFixture.h"
#include "remote/sdl/SdlGamepadSource.h"

namespace wirbelix::test {
namespace {

// A virtual device: a game controller with SDL's standard buttons, or a plain joystick with
// numbered buttons.
class VirtualPad {
public:
    VirtualPad(bool controller, int buttons) {
        const int index = SDL_JoystickAttachVirtual(
            controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, controller ? 6 : 0, buttons, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        id_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualPad() { Detach(); }

    void Set(int button, bool down) { EXPECT_EQ(SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0), 0); }

    void Detach() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

class SdlGamepads : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        previous_ = SetGamepadSource(&source_);
    }
    void TearDown() override {
        pads_.clear();
        view_.reset();  // stops the source
        SetGamepadSource(previous_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        ViewFixture::TearDown();
    }

    VirtualPad& Attach(bool controller, int buttons) {
        pads_.push_back(std::make_unique<VirtualPad>(controller, buttons));
        const std::size_t count = pads_.size();
        EXPECT_TRUE(WaitUntil([&] { return view_->m_Gamepads.Devices().size() == count; }));
        return *pads_.back();
    }

    // Waits until a whole pump of the source began after this call, so that whatever the test
    // changes afterwards is seen with the clock as it is now.
    void Sync() {
        const std::uint64_t start = source_.Pumps();
        ASSERT_TRUE(WaitUntil([&] { return source_.Pumps() >= start + 2; }));
    }
    void SetClock(std::uint32_t t) {
        clock_.Set(t);
        Sync();
    }
    static bool StateBecomes(int state) {
        return WaitUntil([state] { return g_spinState.load() == state; });
    }

    SdlGamepadSource source_;
    GamepadSource* previous_ = nullptr;
    std::vector<std::unique_ptr<VirtualPad>> pads_;
};

struct SpinResult {
    std::uint32_t pressStart;
    double strength, turns;
    int durationMs;
};

SpinResult SpinOf(CWirbelixView& view) {
    const SpinEngine::Record spin = view.m_Engine.Spin();
    return {spin.pressStart, spin.strength, spin.turns, spin.durationMs};
}

TEST_F(SdlGamepads, AShoulderButtonHeld1200MsSpinsExactlyAsF7Held1200Ms) {
    // The keyboard: F7 down at kT0 + 50, up 1200 ms later.
    MakeView();
    clock_.Set(kT0 + 50);
    view_->OnKeyDown(kKeyF7);
    clock_.Set(kT0 + 1250);
    view_->OnKeyUp(kKeyF7);
    ASSERT_EQ(g_spinState.load(), Spinning1);
    const SpinResult keyboard = SpinOf(*view_);
    view_.reset();

    // The same with a gamepad, in a view seeded alike.
    clock_.Set(kT0);
    MakeView();
    VirtualPad& pad = Attach(true, SDL_CONTROLLER_BUTTON_MAX);
    SetClock(kT0 + 50);
    pad.Set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    ASSERT_TRUE(StateBecomes(Charging1));
    SetClock(kT0 + 1250);
    pad.Set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    ASSERT_TRUE(StateBecomes(Spinning1));
    const SpinResult gamepad = SpinOf(*view_);
    EXPECT_EQ(gamepad.pressStart, keyboard.pressStart);
    EXPECT_EQ(gamepad.strength, keyboard.strength);
    EXPECT_DOUBLE_EQ(gamepad.strength, 1200 * 0.0005);
    EXPECT_EQ(gamepad.turns, keyboard.turns);
    EXPECT_EQ(gamepad.durationMs, keyboard.durationMs);
}

TEST_F(SdlGamepads, AJoysticksButtonsTwoToSevenPostTheBoxCommands) {
    MakeView();
    VirtualPad& buzzers = Attach(false, 20);
    for (int button = 2; button < 8; ++button) {
        buzzers.Set(button, true);
        Sync();  // SDL reads a virtual device's state at each pump: each change in its own
        buzzers.Set(button, false);
        Sync();
    }
    ASSERT_TRUE(WaitUntil([&] { return ws_.Commands().size() == 6; }));
    EXPECT_EQ(ws_.Commands(), (std::vector<int>{cmd::kStart, cmd::kStopPointer, cmd::kStarsDown0, cmd::kStarsUp0,
                                                cmd::kStarsDown1, cmd::kStarsUp1}));
    EXPECT_EQ(g_spinState.load(), Idle) << "the commands are posted, not run on the gamepad's thread";
}

TEST_F(SdlGamepads, TwoControllersAreTheTwoPlayersInTheOrderTheyCame) {
    MakeView();
    VirtualPad& first = Attach(true, SDL_CONTROLLER_BUTTON_MAX);
    VirtualPad& second = Attach(true, SDL_CONTROLLER_BUTTON_MAX);
    // The right shoulder alone would be the second player's; with two pads it is its pad's.
    first.Set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    ASSERT_TRUE(StateBecomes(Charging1));
    first.Set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    ASSERT_TRUE(StateBecomes(Spinning1));
    view_->OnStopPointer();
    ASSERT_EQ(g_spinState.load(), Idle);
    second.Set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    ASSERT_TRUE(StateBecomes(Charging2));
}

TEST_F(SdlGamepads, PullingOutAControllerWhileHeldReleasesItThen) {
    MakeView();
    VirtualPad& pad = Attach(true, SDL_CONTROLLER_BUTTON_MAX);
    SetClock(kT0 + 100);
    pad.Set(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(StateBecomes(Charging1));
    SetClock(kT0 + 800);
    pad.Detach();
    ASSERT_TRUE(StateBecomes(Spinning1));
    const SpinResult spin = SpinOf(*view_);
    EXPECT_EQ(spin.pressStart, kT0 + 800) << "released when it was pulled out";
    EXPECT_DOUBLE_EQ(spin.strength, 700 * 0.0005);
    EXPECT_TRUE(WaitUntil([&] { return view_->m_Gamepads.Devices().empty(); }));
}

TEST_F(SdlGamepads, AnOwnMappingFromTheStoreFileDecidesWhatAButtonDoes) {
    GamepadMapping mapping;
    mapping.mode = GamepadMode::Own;
    mapping.own[1] = ParseAssignment("button5");
    ASSERT_TRUE(mapping.Save());
    SettingsStore::Shutdown();
    MakeView();
    VirtualPad& stick = Attach(false, 8);
    stick.Set(0, true);  // the first player's button in the standard layout; not in this one
    Sync();
    stick.Set(0, false);
    Sync();
    EXPECT_EQ(g_spinState.load(), Idle);
    stick.Set(5, true);
    ASSERT_TRUE(StateBecomes(Charging2));
}

}  // namespace
}  // namespace wirbelix::test

// The player keys on a real X server: Xvfb with its own auto-repeat (delay 660 ms, 25 a second,
// as the server's defaults), keys pressed and released through XTEST exactly as a keyboard does,
// a second thread keeping a core busy and, for some holds, the window thread busy at the moment
// of the press or the release. The first hold's press is the first key the window ever reads and
// it reads it late, so its own delay is all the clock estimate knows then. Every hold must charge until the key is really up and give the strength of
// the hold, and no repeat may ring the bell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/SoundWords.h"
#include "game/GameView.h"
#include "game/qt/MainWindowFixture.h"
#include "game/qt/QtGameView.h"
#include "game/qt/QtWindowSystem.h"
#include "platform/TickCount.h"
#include "platform/qt/QueuedCall.h"
#include "remote/SerialDeviceName.h"
#include "settings/RegistryKey.h"
#include "shell/qt/CMainFrame.h"
#include "spin/GameRules.h"

// After the Qt headers: X11's macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace wirbelix {
namespace {

// An Xvfb of the test program's own, ended with it (also when it aborts).
class XvfbServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const pid_t parent = getpid();
        const std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        // The server writes its display number as one line once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

XvfbServer* g_server = nullptr;

// Keeps one core busy while it lives.
class BusyCore {
public:
    BusyCore() : thread_([this] {
        volatile std::uint64_t n = 0;
        while (!stop_.load(std::memory_order_relaxed)) n = n + 1;
    }) {}
    ~BusyCore() {
        stop_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class RealKeyboardTest : public MainWindowFixture {
protected:
    // No remote box: its thread would open the machine's first serial port again and again
    // while the X connections come and go, and ThreadSanitizer, which follows the descriptor
    // numbers that Qt's uninstrumented X reader uses, would take a number reused by that open
    // for a race. The keys are all this test is about.
    void PrepareSettings() override {
        RegistryKey ports;
        ASSERT_TRUE(ports.Open(HKEY_CURRENT_USER, kPortsKey, REG_MODE_CREATE));
        ASSERT_TRUE(ports.WriteString("/nonexistent/wirbelix-tests-no-box", SerialPortValueName(0).c_str()));
    }

    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        keyboard_ = XOpenDisplay(g_server->display().c_str());
        ASSERT_NE(keyboard_, nullptr);
        // The server's default auto-repeat, set explicitly so that the test does not depend on
        // how this server was started.
        XAutoRepeatOn(keyboard_);
        XkbSetAutoRepeatRate(keyboard_, XkbUseCoreKbd, 660, 40);
        XSetInputFocus(keyboard_, static_cast<Window>(frame_->winId()), RevertToParent, CurrentTime);
        XSync(keyboard_, False);
        frame_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
        frame_->gameView()->setFocus();
        QTest::qWait(50);
    }
    void TearDown() override {
        if (keyboard_) XCloseDisplay(keyboard_);
        MainWindowFixture::TearDown();
    }
    // When the bell last rang for either player (read under the game input lock, as any thread
    // but the window thread must).
    std::pair<std::uint32_t, std::uint32_t> LastBells() {
        const SpinEngine::Record spin = View().m_Engine.Spin();
        return {spin.lastBell[0], spin.lastBell[1]};
    }

    // The ticks just before a key was sent through XTEST and just after the server had taken
    // it: the server stamped the key somewhere in between.
    struct Sent {
        std::uint32_t before = 0, after = 0;
    };
    Sent Fake(KeySym sym, bool down) {
        Sent sent;
        sent.before = GetTickCount();
        XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, sym), down ? True : False, CurrentTime);
        XSync(keyboard_, False);
        sent.after = GetTickCount();
        return sent;
    }

    // Lets the window thread run until `done` or 5 s.
    template <class Done>
    bool RunUntil(Done done) {
        for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
        return done();
    }

    Display* keyboard_ = nullptr;

    // When the window thread is stuck for 150 ms: never, as the key goes down, or as it goes up.
    enum class Busy { Never, AtPress, AtRelease };

    // Holds F7 for each length in turn; every hold must charge until the key is up, give the
    // strength of the hold within a frame and ring no bell.
    void PlayHolds() {
        const BusyCore busy;
        struct Hold {
            int ms;
            Busy windowBusy;
        };
        const Hold holds[] = {{300, Busy::AtPress},  {700, Busy::Never},     {1000, Busy::AtRelease},
                              {1350, Busy::Never},   {1600, Busy::AtRelease}, {1950, Busy::Never}};
        for (const Hold& hold : holds) PlayHold(hold.ms, hold.windowBusy);
    }

    // Sticks the window thread for 150 ms and returns once it is stuck.
    void StickWindowThread() {
        std::atomic<bool> stuck{false};
        QueuedCall(frame_.get(), [&stuck] {
            stuck = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        });
        while (!stuck.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void PlayHold(int holdMs, Busy windowBusy) {
        const bool windowBusyAtRelease = windowBusy == Busy::AtRelease;
        SCOPED_TRACE("held " + std::to_string(holdMs) + " ms" +
                     (windowBusy == Busy::AtPress     ? ", window busy at the press"
                      : windowBusyAtRelease ? ", window busy at the release"
                                            : ""));
        ASSERT_EQ(g_spinState.load(), Idle);
        std::atomic<bool> early{false};
        const auto bellsBefore = LastBells();
        Sent pressed, released;
        std::atomic<bool> done{false};
        // The keyboard side runs on a thread of its own; the window thread keeps its event loop.
        std::thread player([&] {
            if (windowBusy == Busy::AtPress) StickWindowThread();
            pressed = Fake(XK_F7, true);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
            bool busySent = false;
            bool charging = false;
            while (std::chrono::steady_clock::now() < until) {
                // Once the charge has begun (however late the window thread got to the press),
                // it must last until the key goes up.
                const int state = g_spinState.load();
                if (state == Charging1) charging = true;
                else if (charging) early = true;
                if (windowBusyAtRelease && !busySent && until - std::chrono::steady_clock::now() < std::chrono::milliseconds(60)) {
                    busySent = true;
                    QueuedCall(frame_.get(), [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            released = Fake(XK_F7, false);
            done = true;
        });
        while (!done.load()) QTest::qWait(5);
        player.join();
        ASSERT_TRUE(RunUntil([] { return g_spinState.load() == Spinning1; })) << "no spin after the release";
        EXPECT_FALSE(early.load()) << "the charge ended while the key was held";
        EXPECT_EQ(LastBells(), bellsBefore) << "the bell rang";
        const double strength = View().m_Engine.Spin().strength;
        // The strength is the hold in units of 2000 ms, within one frame (20 ms) of the hold
        // the server saw, which lies between the shortest and the longest the sending allows
        // (a loaded machine may take a while to answer the XSync).
        const double shortest = static_cast<std::int32_t>(released.before - pressed.after);
        const double longest = static_cast<std::int32_t>(released.after - pressed.before);
        EXPECT_GE(strength * kFullChargeMs, shortest - kFramePeriodMs);
        EXPECT_LE(strength * kFullChargeMs, longest + kFramePeriodMs);
        View().OnStopPointer();
        ASSERT_TRUE(
            RunUntil([this] { return View().m_Engine.BarHeight(0) == 0 && View().m_Engine.BarHeight(1) == 0; }));
    }
};

TEST_F(RealKeyboardTest, WithDetectableAutoRepeatAHeldKeyChargesUntilItIsReallyUp) {
    ASSERT_TRUE(frame_->gameView()->keyFilter().ReleasesFinal()) << "the server refused detectable auto-repeat";
    PlayHolds();
}

// Where the server sends release-and-press pairs (detectable auto-repeat refused), the pairs'
// time stamps tell the repeats from the real release.
TEST_F(RealKeyboardTest, WithReleaseAndPressPairsAHeldKeyChargesUntilItIsReallyUp) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(x11->display(), False, &supported);
    frame_->gameView()->keyFilter().SetReleasesFinal(false);
    PlayHolds();
    XkbSetDetectableAutoRepeat(x11->display(), True, &supported);
}

}  // namespace
}  // namespace wirbelix

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // the build's listing needs no server
    wirbelix::XvfbServer server;
    if (!server.Start()) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    wirbelix::g_server = &server;
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    // No session bus: the keys need none, the desktop's is never touched, and none is started
    // for this X display (the bus library would launch one for a display without a bus).
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/wirbelix-tests-no-bus", 1);
    int qtArgc = 1;
    char name[] = "wirbelix_x11_tests";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}

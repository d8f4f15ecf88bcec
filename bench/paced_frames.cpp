// The frames of "Flüssige Bewegung" as the game window paces them on the current Qt platform:
// the game view (QtGameView) shown at 1280 x 720, the option on, a charge held (its frames
// follow the screen), and the intervals between paced frames as the window measures them. Under
// Xvfb (QT_QPA_PLATFORM=xcb) that is the precise timer on the screen's refresh period; on
// Wayland, the compositor's frame callbacks. The 20 ms timer's frames are not among them.
//
//   xvfb-run -a -s '-screen 0 1920x1080x24' build/default/bench/bench_paced_frames
//
// Counters (ms): the period aimed at (0 on Wayland), the mean, smallest and largest interval
// and their standard deviation, and the paced frames counted. Printed, never checked; the
// machine should be otherwise idle.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/SoundWords.h"
#include "commands/CommandTable.h"
#include "game/GameView.h"
#include "game/qt/QtGameView.h"
#include "game/qt/QtWindowSystem.h"
#include "platform/TickCount.h"
#include "settings/SettingsStore.h"

namespace wirbelix {
namespace {

void RunEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents, ms - int(t.elapsed()));
}

void BM_PacedFrames(benchmark::State& state) {
    char dir[] = "/tmp/wirbelix-paced-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no folder under /tmp");
        return;
    }
    const std::string settings = std::string(dir) + "/settings.sqlite";
    setenv("WIRBELIX_SETTINGS", settings.c_str(), 1);
    static int argc = 1;
    static char name[] = "bench_paced_frames";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    {
        QtWindowSystem ws;
        QtGameView view;
        view.resize(1280, 720);
        view.show();
        RunEvents(500);
        view.view().OnCommand(cmd::kSmoothMotion);
        double seconds = 0;
        for (auto _ : state) {
            view.view().PlayerButtonDown(0, GetTickCount());
            view.Step();
            view.ResetPacingFigures();
            RunEvents(1900);  // a charge is full after 2000 ms
            seconds = 1.9;
            view.view().OnStopPointer();
            view.Step();
            state.SetIterationTime(seconds);
        }
        const QtGameView::PacingFigures& f = view.Pacing();
        state.counters["period_ms"] = f.periodMs;
        state.counters["mean_ms"] = f.meanMs;
        state.counters["min_ms"] = f.minMs;
        state.counters["max_ms"] = f.maxMs;
        state.counters["sd_ms"] = f.StdDevMs();
        state.counters["frames"] = double(f.frames);
        state.SetLabel(QGuiApplication::platformName().toStdString());
    }
    ResetSoundWords();
    SettingsStore::Shutdown();
    unsetenv("WIRBELIX_SETTINGS");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_PacedFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wirbelix

// The real program started where no display can be opened: it says so in German and ends with
// its own exit status, instead of Qt's abort with a hint in English.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "shell/qt/DisplayCheck.h"

namespace wirbelix {
namespace {

TEST(StartWithoutDisplay, SaysSoInGermanAndEndsWithItsOwnStatus) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QStringList set;  // NAME=VALUE; an empty value removes the variable
    };
    const Case cases[] = {
        {"X11 display that is not there", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:254"}},
        {"Wayland socket that is not there", {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wirbelix-no-such-socket"}},
        {"both, tried in order", {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:254", "WAYLAND_DISPLAY=/nonexistent/wl"}},
        {"no display named at all", {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + dir.path()}},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WIRBELIX_SETTINGS", dir.filePath("settings.sqlite"));
        env.insert("SDL_AUDIODRIVER", "dummy");
        for (const QString& assignment : c.set) {
            const QString name = assignment.section('=', 0, 0), value = assignment.section('=', 1);
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        QProcess game;
        game.setProcessEnvironment(env);
        game.start(QStringLiteral(WIRBELIX_BINARY_DIR "/wirbelix"), {});
        const bool ended = game.waitForFinished(60000);
        if (!ended) game.kill();
        ASSERT_TRUE(ended) << c.what;
        EXPECT_EQ(game.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(game.exitCode(), kExitNoDisplay) << c.what;
        const QString err = QString::fromUtf8(game.readAllStandardError());
        EXPECT_TRUE(err.contains("Es konnte keine Anzeige geöffnet werden")) << c.what << ": " << err.toStdString();
    }
}

}  // namespace
}  // namespace wirbelix

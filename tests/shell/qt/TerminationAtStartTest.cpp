// The real program, held at start by the box that says a stored picture cannot be loaded:
// a termination signal ends it there as it does from the window, settings stored.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "WaitUntil.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsStore.h"
#include "shell/SettingsFixture.h"
#include "shell/qt/ProcessStatus.h"

namespace wirbelix {
namespace {

using TerminationAtStart = SettingsFixture;

TEST_F(TerminationAtStart, ASignalEndsTheProgramFromThePictureErrorBox) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Stored pictures that are no pictures: the start shows its error box and waits.
        const std::string notAPicture = dir() + "/not-a-picture.png";
        std::ofstream(notAPicture) << "no picture";
        {
            // A fresh store: only the program's own shut-down writes "StarSize".
            SettingsStore::Shutdown();
            std::filesystem::remove(path());
            RegistryKey key;
            ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
            ASSERT_TRUE(key.WriteString(notAPicture, "ImagePath"));
            ASSERT_TRUE(key.WriteString(notAPicture, "RotorPath"));
            key.Close();
            SettingsStore::Shutdown();
        }

        QProcess game;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("WIRBELIX_SETTINGS", QString::fromStdString(path()));
        env.insert("HOME", QString::fromStdString(dir()));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "");
        game.setProcessEnvironment(env);
        game.start(QStringLiteral(WIRBELIX_BINARY_DIR "/wirbelix"), {});
        ASSERT_TRUE(game.waitForStarted(60000));
        const qint64 pid = game.processId();
        ASSERT_TRUE(test::WaitUntil([&] { return test::Catches(pid, signal); }, 60000));
        // The box is up when the program has stopped using the processor.
        long long before = -1;
        test::WaitUntil([&] {
            const long long now = test::CpuTicks(pid);
            const bool idle = now == before;
            before = now;
            if (!idle) QThread::msleep(200);
            return idle;
        }, 60000);

        ::kill(static_cast<pid_t>(pid), signal);
        const bool ended = game.waitForFinished(30000);
        if (!ended) game.kill();
        ASSERT_TRUE(ended) << "the box held the program";
        EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(game.exitCode(), 0) << game.readAllStandardError().toStdString();

        // The whole shut-down ran: the view stored its settings, the user's paths kept.
        SettingsStore::Shutdown();
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ));
        std::int32_t starSize = -1;
        EXPECT_TRUE(key.Read(&starSize, 4, "StarSize", REG_DWORD));
        std::string image;
        EXPECT_TRUE(key.ReadString(&image, "ImagePath"));
        EXPECT_EQ(image, notAPicture);
        key.Close();
        SettingsStore::Shutdown();
    }
}

}  // namespace
}  // namespace wirbelix

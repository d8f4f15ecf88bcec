// The main window's start says what the settings store found: one box titled "Warnung" when the
// file was damaged (naming the copy kept) or can only be read (the stored values in use).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/qt/QtWindowSystem.h"
#include "settings/RegistryKey.h"
#include "shell/SettingsFixture.h"
#include "shell/qt/CMainFrame.h"

namespace wirbelix {
namespace {

struct Box {
    QString title, text;
};

// Every message box that run shows, each answered at once.
std::vector<Box> BoxesDuring(const std::function<void()>& run) {
    std::vector<Box> boxes;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back({box->windowTitle(), box->text()});
            box->done(0);
        }
    });
    timer.start();
    run();
    timer.stop();
    return boxes;
}

using StartWarning = SettingsFixture;

TEST_F(StartWarning, ADamagedOrReadOnlyStoreIsSaidOnceInAWarningBox) {
    const struct {
        const char* what;
        std::function<void(const std::string& path, const std::string& dir)> make;
        const char* said;
        bool flatMode;  // the frame's setting after the start: stored 0, default 1
    } cases[] = {
        {"damaged file",
         [](const std::string& path, const std::string&) { std::ofstream(path, std::ios::binary) << std::string(4000, 'Z'); },
         ".damaged-", true},
        {"read-only folder",
         [](const std::string&, const std::string& dir) {
             {
                 RegistryKey key;
                 ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
                 ASSERT_TRUE(key.OpenSubKey("Settings", false));
                 const std::int32_t flat = 0;
                 ASSERT_TRUE(key.Write(&flat, 4, "FlatMode", REG_DWORD));
             }
             SettingsStore::Shutdown();
             ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
         },
         "Änderungen können nicht gespeichert werden", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::Shutdown();
        c.make(path(), dir());
        QtWindowSystem ws;
        std::unique_ptr<CMainFrame> frame;
        std::vector<Box> boxes = BoxesDuring([&] { frame = std::make_unique<CMainFrame>(ws); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Warnung");
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(path()))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.said))) << boxes[0].text.toStdString();
        EXPECT_EQ(frame->flatMode(), c.flatMode);

        // Neither the end nor a second frame in the same run says it again.
        boxes = BoxesDuring([&] {
            frame.reset();
            frame = std::make_unique<CMainFrame>(ws);
            frame.reset();
        });
        EXPECT_EQ(boxes.size(), 0u);
        chmod(dir().c_str(), 0700);
    }
}

}  // namespace
}  // namespace wirbelix

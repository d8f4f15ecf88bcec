// A real browser holds the phone page's button: Chromium, headless, driven through its
// WebDriver by tests/remote/browser/phone_hold.py, against the real phone server on the
// loopback interface and a real spin engine. Skipped when Chromium, its driver or Selenium is
// missing.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "audio/SoundWords.h"
#include "platform/TickCount.h"
#include "remote/InputTarget.h"
#include "remote/qt/QtPhoneServer.h"
#include "spin/SpinEngine.h"

namespace wirbelix {
namespace {

constexpr int kHoldMs = 1200;

class PhoneBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSoundWords();
        ASSERT_TRUE(server_.Start(target_, 0));
    }
    void TearDown() override {
        server_.Stop();
        ResetSoundWords();
    }

    // Runs the browser; the page's own measure of the hold, us. Skips when there is no browser.
    QJsonObject Hold(int jitterMs) {
        const PhoneServerState state = server_.State();
        QStringList args{QStringLiteral(WIRBELIX_TEST_DATA "/../remote/browser/phone_hold.py"),
                         QString::fromStdString("http://127.0.0.1:" + std::to_string(state.port) + "/" + state.key),
                         QString::number(kHoldMs)};
        if (jitterMs > 0) args << "--jitter" << QString::number(jitterMs);
        QProcess browser;
        browser.start("/usr/bin/python3", args);  // Debian's, where python3-selenium is
        if (!browser.waitForFinished(120000)) {
            browser.kill();
            browser.waitForFinished(5000);
            ADD_FAILURE() << "the browser did not finish";
            return {};
        }
        if (browser.exitCode() == 77) return {{"skip", true}};
        EXPECT_EQ(browser.exitCode(), 0) << browser.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(browser.readAllStandardOutput()).object();
    }

    struct Seen {
        std::uint32_t down = 0, up = 0;  // the game's tick times of the press and release
        std::uint32_t downLate = 0;      // how long after its own time the press reached the game
        int presses = 0, releases = 0;
    };
    Seen Taken() {
        std::lock_guard guard(lock_);
        return seen_;
    }

    SpinEngine engine_;
    std::mutex lock_;
    Seen seen_;
    InputTarget target_{InputTarget::Game{
        [this](int player, std::uint32_t time) {
            {
                std::lock_guard guard(lock_);
                seen_.down = time;
                seen_.downLate = GetTickCount() - time;
                ++seen_.presses;
            }
            engine_.PlayerButtonDown(player, time);
        },
        [this](int player, std::uint32_t time) {
            {
                std::lock_guard guard(lock_);
                seen_.up = time;
                ++seen_.releases;
            }
            engine_.StartSpin(player, time, false);
        },
        nullptr}};
    QtPhoneServer server_{QHostAddress::LocalHost};
};

TEST_F(PhoneBrowserTest, AHoldOfTwelveHundredMillisecondsGivesTheStrengthItDeserves) {
    const QJsonObject page = Hold(0);
    if (page.value("skip").toBool()) GTEST_SKIP() << "no Chromium, chromedriver or Selenium";
    const Seen seen = Taken();
    ASSERT_EQ(seen.presses, 1);
    ASSERT_EQ(seen.releases, 1);
    const double strength = engine_.Spin().strength;
    // As for F7 held 1200 ms: 0.6, within one frame's 20 ms.
    EXPECT_NEAR(strength, 0.6, 20.0 / 2000.0);
    const double pageHoldMs = page.value("holdUs").toDouble() / 1000.0;
    EXPECT_NEAR(pageHoldMs, kHoldMs, 0.5);  // the page's events carry the stamps they were given
    EXPECT_NEAR(static_cast<double>(seen.up - seen.down), pageHoldMs, 2.0);
    std::printf("[ figures  ] page hold %.3f ms, game hold %u ms, press reached the game %u ms late, "
                "press to paint on the page %s ms\n",
                pageHoldMs, seen.up - seen.down, seen.downLate,
                QJsonDocument(page.value("paintMs").toArray()).toJson(QJsonDocument::Compact).constData());
}

TEST_F(PhoneBrowserTest, ThroughAJitteringNetworkTheHoldIsStillThePhones) {
    const QJsonObject page = Hold(150);
    if (page.value("skip").toBool()) GTEST_SKIP() << "no Chromium, chromedriver or Selenium";
    const Seen seen = Taken();
    ASSERT_EQ(seen.presses, 1);
    ASSERT_EQ(seen.releases, 1);
    const double pageHoldMs = page.value("holdUs").toDouble() / 1000.0;
    EXPECT_NEAR(engine_.Spin().strength * 2000.0, pageHoldMs, 2.0);
    std::printf("[ figures  ] jitter 0..150 ms: page hold %.3f ms, game hold %u ms, press reached the game %u ms "
                "late\n",
                pageHoldMs, seen.up - seen.down, seen.downLate);
}

}  // namespace
}  // namespace wirbelix

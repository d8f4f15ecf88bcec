// The main window: its menu, toolbar and status bar from the command table, its keys with and
// without the bars, zoom in and out, fixing the window, the flat toolbar and its settings.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFileInfo>
#include <QFile>
#include <QDir>
#include <QStandardPaths>
#include <QProcess>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <optional>
#include <vector>

#include "audio/SoundWords.h"
#include "commands/CommandTable.h"
#include "game/GameView.h"
#include "game/qt/QtGameView.h"
#include "game/qt/QtWindowSystem.h"
#include "platform/TickCount.h"
#include "remote/qt/GamepadDialog.h"
#include "settings/RegistryKey.h"
#include "settings/SpinHistory.h"
#include "shell/MainMenu.h"
#include "shell/qt/ResultSpeaker.h"
#include "shell/SettingsFixture.h"
#include "shell/WindowPlacement.h"
#include "shell/qt/CMainFrame.h"
#include "shell/qt/PlayedSpin.h"
#include "spin/SpinResult.h"

namespace wirbelix {
namespace {

class MainFrame : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        Open();
    }
    void TearDown() override {
        frame_.reset();
        ws_.reset();
        SettingsFixture::TearDown();
    }
    void Open() {
        ws_ = std::make_unique<QtWindowSystem>();
        frame_ = std::make_unique<CMainFrame>(*ws_);
        frame_->ShowAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    }
    void Reopen() {
        frame_.reset();
        ws_.reset();
        SettingsStore::Shutdown();
        Open();
    }
    CWirbelixView& View() { return frame_->gameView()->view(); }
    std::optional<std::int32_t> FrameSetting(const char* name) {
        RegistryKey key;
        std::int32_t v = 0;
        if (!key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ) || !key.OpenSubKey("Settings", true) ||
            !key.Read(&v, sizeof v, name, REG_DWORD))
            return std::nullopt;
        return v;
    }

    std::unique_ptr<QtWindowSystem> ws_;
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(MainFrame, TheMenuHasEveryPopupAndItemInOrderWithItsKeys) {
    EXPECT_EQ(frame_->windowTitle(), "Das Spiel - Wirbelix");
    const QList<QAction*> popups = frame_->menuBar()->actions();
    const QStringList titles = {"&Datei", "&Bearbeiten", "&Ansicht", "&?"};
    ASSERT_EQ(popups.size(), titles.size());
    const QStringList expected[] = {
        {"&Neues Spiel", "&Verlauf und Statistik...", "-", "&Beenden"},
        {"Erster Spieler +", "Zweiter Spieler +", "Erster Spieler -", "Zweiter Spieler -", "-", "Starte",
         "Zeiger anhalten", "-", "COM-Port auswählen", "Gamepads und Buzzer...", "Handys als Buzzer...", "Bilder auswählen"},
        {"&Flache Symbolleiste", "Fenster fi&xieren", "&Symbolleiste", "S&tatusleiste", "-", "Kleine Sterne",
         "Mittlere Sterne", "Große Sterne", "Zwei Reihen", "-", "&Ergebnis hervorheben", "Flüssige &Bewegung", "Ergebnis ansa&gen", "&Ton aus"},
        {"Inf&o über Wirbelix...", "&Tastenbelegung"},
    };
    for (int p = 0; p < popups.size(); ++p) {
        EXPECT_EQ(popups[p]->text(), titles[p]);
        QStringList items;
        for (QAction* a : popups[p]->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
        EXPECT_EQ(items, expected[p]);
    }
    EXPECT_EQ(frame_->action(cmd::kStart)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(frame_->action(cmd::kNewGame)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(frame_->action(cmd::kStopPointer)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_F9)}));
    EXPECT_EQ(frame_->action(cmd::kStarsUp0)->statusTip(), "Die Sterne vom ersten Spieler erhöhen");
    EXPECT_TRUE(frame_->action(cmd::kChoosePictures)->isEnabled()) << "the view opens the picture dialog";
}

TEST_F(MainFrame, TheGamepadCommandOpensTheDialogOnTheViewsGamepads) {
    View().m_Gamepads.Connect({5, "Testpad", true});
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<GamepadDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = dialog->findChild<QListWidget*>("devices")->item(0)->text();
        dialog->reject();
    });
    frame_->action(cmd::kGamepads)->trigger();
    EXPECT_EQ(shown, "1. Testpad (Gamepad)");
}

TEST_F(MainFrame, TheToolbarHasItsButtonsTooltipsAndPictures) {
    QStringList tips;
    for (QAction* a : frame_->toolBar()->actions()) tips << (a->isSeparator() ? "-" : a->toolTip());
    EXPECT_EQ(tips, (QStringList{"Vollbild Ansicht", "Fenster fixieren", "-", "Zeiger anhalten", "Starten", "-",
                                 "Info"}));
    for (QAction* a : frame_->toolBar()->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
        }
    }
    // The menu items of those commands show the same pictures.
    EXPECT_FALSE(frame_->action(cmd::kAbout)->icon().isNull());
    EXPECT_TRUE(frame_->action(cmd::kStarsUp0)->icon().isNull());
}

TEST_F(MainFrame, TheStatusBarSaysReadyAndShowsACommandsPrompt) {
    EXPECT_EQ(frame_->statusMessage(), "Bereit");
    QStatusTipEvent tip(frame_->action(cmd::kStart)->statusTip());
    QApplication::sendEvent(frame_.get(), &tip);
    EXPECT_EQ(frame_->statusMessage(), "Startet den Zeiger.");
    QStatusTipEvent clear{QString()};
    QApplication::sendEvent(frame_.get(), &clear);
    EXPECT_EQ(frame_->statusMessage(), "Bereit");
}

// The message pane says a spin's result from the moment the rotor rests until a player begins
// the next charge, and the game view's accessible name says it with it (the change of the
// focused view's name is what a screen reader announces); its description says how to play.
TEST_F(MainFrame, TheStatusBarSaysTheResultUntilTheNextCharge) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(frame_->gameView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(QAccessible::Name), "Wirbelix");
    EXPECT_TRUE(view->text(QAccessible::Description).contains("F7 (erster Spieler)"))
        << view->text(QAccessible::Description).toStdString();
    ManualTickClock clock(5000000);
    ScopedTickClock use(clock);
    CWirbelixView& v = View();
    ASSERT_TRUE(test::PlayOneSpin(*frame_->gameView(), clock, 800));
    const int section = SectionAt(v.m_Engine.Angle(), v.m_Engine.Sections());
    EXPECT_EQ(frame_->statusMessage(), QString("Erster Spieler: %1").arg(section));
    EXPECT_EQ(view->text(QAccessible::Name), QString("Wirbelix, Erster Spieler: %1").arg(section));

    v.PlayerButtonDown(1, clock.Now());
    clock.Advance(20);
    frame_->gameView()->Step();
    EXPECT_EQ(frame_->statusMessage(), QString::fromUtf8(texts::kReady));
    EXPECT_EQ(view->text(QAccessible::Name), "Wirbelix");
    v.OnStopPointer();
}

TEST_F(MainFrame, EachSpinGoesIntoTheHistoryAndANewGameBeginsOne) {
    ManualTickClock clock(6000000);
    ScopedTickClock use(clock);
    CWirbelixView& v = View();
    v.OnStarsUp(0);
    ASSERT_TRUE(test::PlayOneSpin(*frame_->gameView(), clock, 1200));
    const int first = SectionAt(v.m_Engine.Angle(), v.m_Engine.Sections());
    frame_->ExecuteCommand(cmd::kNewGame);
    EXPECT_EQ(v.m_Stars[0], 0);
    ASSERT_TRUE(test::PlayOneSpin(*frame_->gameView(), clock, 300));
    const int second = SectionAt(v.m_Engine.Angle(), v.m_Engine.Sections());

    Reopen();  // the frame's end writes everything still queued
    std::vector<SpinRecord> spins;
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    ASSERT_EQ(spins.size(), 2u);
    EXPECT_EQ(spins[0].section, first);
    EXPECT_EQ(spins[0].holdMs, 1200);
    EXPECT_DOUBLE_EQ(spins[0].strength, 0.6);
    EXPECT_EQ(spins[1].section, second);
    EXPECT_EQ(spins[1].holdMs, 300);
    EXPECT_LT(spins[0].game, spins[1].game);
}

// A speech-dispatcher of the test's own on a socket of its own, logging what it is asked to say.
class SpeechService {
public:
    SpeechService() {
        char pattern[] = "/tmp/wirbelix-speech-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        process_.setProgram("speech-dispatcher");
        process_.setArguments({"-s", "-l", "5", "-L", dir_, "-c", "unix_socket", "-S", dir_ + "/speechd.sock", "-t",
                               "60", "-P", dir_ + "/speechd.pid"});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        started_ = process_.waitForStarted(5000) &&
                   QTest::qWaitFor([&] { return QFileInfo::exists(dir_ + "/speechd.sock"); }, 10000);
    }
    ~SpeechService() {
        process_.kill();
        process_.waitForFinished(5000);
        if (!dir_.isEmpty()) QDir(dir_).removeRecursively();
    }
    bool started() const { return started_; }
    QString address() const { return "unix_socket:" + dir_ + "/speechd.sock"; }
    // Whether the service was given text to say.
    bool Heard(const QString& text) const {
        QFile log(dir_ + "/speech-dispatcher.log");
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text);
    }

private:
    QString dir_;
    QProcess process_;
    bool started_ = false;
};

TEST_F(MainFrame, ResultsAreSpokenOnlyWhereASpeechServiceAnswers) {
    // No speech service answers (the tests' address leads nowhere): the item is disabled.
    auto* speaker = frame_->findChild<ResultSpeaker*>();
    ASSERT_NE(speaker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaker->checked(); }, 10000)) << "the speech service was never looked for";
    ASSERT_FALSE(speaker->available());
    frame_->UpdateCommands();
    QAction* speak = frame_->action(cmd::kSpeakResult);
    EXPECT_FALSE(speak->isEnabled());
    EXPECT_FALSE(speak->isChecked());
    frame_->ExecuteCommand(cmd::kSpeakResult);
    EXPECT_FALSE(speak->isChecked());

    // With a service, the item switches it on, the choice is kept, and each result is said.
    if (QStandardPaths::findExecutable("speech-dispatcher").isEmpty()) GTEST_SKIP() << "no speech-dispatcher";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // libspeechd reads the service's list of voices (hundreds, from espeak-ng) with strstr over
    // the rest of the reply each time; through the sanitizers' checking strstr that takes minutes.
    GTEST_SKIP() << "a live speech service is checked in the build without sanitizers";
#endif
    SpeechService service;
    ASSERT_TRUE(service.started());
    const QByteArray before = qgetenv("SPEECHD_ADDRESS");
    qputenv("SPEECHD_ADDRESS", service.address().toUtf8());
    Reopen();
    qputenv("SPEECHD_ADDRESS", before);
    speaker = frame_->findChild<ResultSpeaker*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaker->checked(); }, 20000)) << "the speech service never answered";
    ASSERT_TRUE(speaker->available()) << "the service did not answer";
    frame_->UpdateCommands();
    EXPECT_TRUE(frame_->action(cmd::kSpeakResult)->isEnabled());
    frame_->ExecuteCommand(cmd::kSpeakResult);
    EXPECT_TRUE(frame_->action(cmd::kSpeakResult)->isChecked());

    ManualTickClock clock(7000000);
    ScopedTickClock use(clock);
    ASSERT_TRUE(test::PlayOneSpin(*frame_->gameView(), clock, 900));
    const QString said = frame_->statusMessage();
    ASSERT_TRUE(said.startsWith("Erster Spieler: "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.Heard(said); }, 10000)) << "not said: " << said.toStdString();

    // Remembered; on a machine without a service the choice stays, greyed.
    Reopen();
    EXPECT_TRUE(frame_->action(cmd::kSpeakResult)->isChecked());
    EXPECT_FALSE(frame_->action(cmd::kSpeakResult)->isEnabled());
    frame_.reset();
    EXPECT_EQ(FrameSetting("SpeakResult"), 1);
}

TEST_F(MainFrame, ZoomTakesEverythingButTheGameAndGivesItBackAsItWas) {
    struct Case {
        bool maximized, toolbarShown;
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximized);
        frame_->toolBar()->setVisible(c.toolbarShown);
        if (c.maximized) frame_->showMaximized();
        QApplication::processEvents();
        QTest::keyClick(frame_.get(), Qt::Key_F10);
        EXPECT_EQ(frame_->zoomState(), c.maximized ? 2 : 1);
        EXPECT_TRUE(frame_->isFullScreen());
        EXPECT_FALSE(frame_->menuBar()->isVisible());
        EXPECT_FALSE(frame_->toolBar()->isVisible());
        EXPECT_FALSE(frame_->statusBar()->isVisible());
        EXPECT_EQ(View().m_CursorMode, c.maximized ? 2 : 1);
        // The game's keys work without menu and toolbar.
        const int stars = View().m_Stars[0];
        QTest::keyClick(frame_.get(), Qt::Key_F1);
        EXPECT_EQ(View().m_Stars[0], (stars + 1) % 8);

        QTest::keyClick(frame_.get(), Qt::Key_F10);
        EXPECT_EQ(frame_->zoomState(), 0);
        EXPECT_FALSE(frame_->isFullScreen());
        EXPECT_EQ(frame_->isMaximized(), c.maximized);
        EXPECT_TRUE(frame_->menuBar()->isVisible());
        EXPECT_EQ(frame_->toolBar()->isVisible(), c.toolbarShown);
        EXPECT_TRUE(frame_->statusBar()->isVisible());
        EXPECT_EQ(View().m_CursorMode, 0);
        frame_->showNormal();
    }
}

TEST_F(MainFrame, ViewCommandsShowTheirChecksAndFrameCommandsToggle) {
    frame_->ExecuteCommand(cmd::kTwoRows);
    EXPECT_TRUE(frame_->action(cmd::kTwoRows)->isChecked());
    EXPECT_FALSE(frame_->action(cmd::kLargeStars)->isChecked());
    EXPECT_EQ(View().m_StarSize, 3);

    EXPECT_FALSE(frame_->topMost());
    frame_->ExecuteCommand(cmd::kFixWindow);
    EXPECT_TRUE(frame_->topMost());
    EXPECT_TRUE(frame_->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame_->action(cmd::kFixWindow)->isChecked());
    frame_->ExecuteCommand(cmd::kFixWindow);
    EXPECT_FALSE(frame_->windowFlags() & Qt::WindowStaysOnTopHint);

    frame_->ExecuteCommand(cmd::kStatusBar);
    EXPECT_FALSE(frame_->statusBar()->isVisible());
    EXPECT_FALSE(frame_->action(cmd::kStatusBar)->isChecked());
    frame_->ExecuteCommand(cmd::kStatusBar);
    EXPECT_TRUE(frame_->statusBar()->isVisible());
}

TEST_F(MainFrame, TheFlatToolbarIsSwitchedAtRunTimeAndRemembered) {
    auto buttonsRaised = [&] {
        for (QToolButton* b : frame_->toolBar()->findChildren<QToolButton*>())
            if (b->defaultAction() && !b->defaultAction()->isSeparator() && b->autoRaise()) return false;
        return true;
    };
    EXPECT_TRUE(frame_->flatMode());
    EXPECT_FALSE(buttonsRaised());
    frame_->ExecuteCommand(cmd::kFlatToolbar);
    EXPECT_FALSE(frame_->flatMode());
    EXPECT_TRUE(buttonsRaised());
    EXPECT_FALSE(frame_->action(cmd::kFlatToolbar)->isChecked());
    Reopen();
    EXPECT_EQ(FrameSetting("FlatMode"), 0);
    EXPECT_EQ(FrameSetting("ShowGamerBar"), 0);
    EXPECT_FALSE(frame_->flatMode());
    EXPECT_TRUE(buttonsRaised());
}

TEST_F(MainFrame, KeysWithoutACommandHaveNoEffect) {
    const int stars = View().m_Stars[0];
    for (auto key : {QKeyCombination(Qt::ControlModifier, Qt::Key_S), QKeyCombination(Qt::ControlModifier, Qt::Key_C),
                     QKeyCombination(Qt::ControlModifier, Qt::Key_Z)})
        QTest::keyClick(frame_.get(), key.key(), key.keyboardModifiers());
    EXPECT_EQ(View().m_Stars[0], stars);
    EXPECT_TRUE(frame_->isVisible());
}

TEST_F(MainFrame, PlayerKeysReachTheGameAfterALoneAltOrAnAbandonedMenu) {
    QWindow* window = frame_->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    const auto pressedF7Charges = [&] {
        QTest::keyPress(window, Qt::Key_F7);
        const bool charging = g_spinState.load() == Charging1;
        QTest::keyRelease(window, Qt::Key_F7);
        frame_->ExecuteCommand(cmd::kStopPointer);
        return charging;
    };
    // A lone Alt, as a player taps it by chance.
    QTest::keyClick(window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(pressedF7Charges()) << "after a lone Alt";
    // Alt+D opens "Datei", Escape closes it again.
    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(pressedF7Charges()) << "after Alt+D and Escape";
    // Whatever else in the window has the keyboard.
    frame_->toolBar()->findChildren<QToolButton*>().front()->setFocus();
    EXPECT_TRUE(pressedF7Charges()) << "with a toolbar button focused";
}

TEST_F(MainFrame, FixingTheWindowKeepsItsKeyboardAndItsPlace) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    const QRect frameBefore = frame_->frameGeometry();
    const QWindow* native = frame_->windowHandle();
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed);
        frame_->action(cmd::kFixWindow)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(frame_->topMost(), fixed);
        EXPECT_EQ(bool(frame_->windowFlags() & Qt::WindowStaysOnTopHint), fixed);
        EXPECT_EQ(bool(frame_->windowHandle()->flags() & Qt::WindowStaysOnTopHint), fixed);
        EXPECT_EQ(frame_->windowHandle(), native) << "the window was made anew";
        EXPECT_TRUE(frame_->isActiveWindow());
        EXPECT_EQ(frame_->frameGeometry(), frameBefore);
        QTest::keyPress(frame_->windowHandle(), Qt::Key_F7);
        EXPECT_EQ(g_spinState.load(), Charging1);
        QTest::keyRelease(frame_->windowHandle(), Qt::Key_F7);
        frame_->ExecuteCommand(cmd::kStopPointer);
    }
}

TEST_F(MainFrame, TheStoredPlacementStaysOverFixSwitchesAndRuns) {
    frame_->move(70, 60);
    QApplication::processEvents();
    ProcessPlacementState() = PlacementState{};  // each run is a new process
    Reopen();
    const auto stored = [&] {
        return std::vector<std::optional<std::int32_t>>{FrameSetting("LastPosX"), FrameSetting("LastPosY"),
                                                        FrameSetting("LastSizeX"), FrameSetting("LastSizeY")};
    };
    const auto first = stored();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        frame_->ExecuteCommand(cmd::kFixWindow);
        QApplication::processEvents();
        frame_->ExecuteCommand(cmd::kFixWindow);
        QApplication::processEvents();
        ProcessPlacementState() = PlacementState{};
        Reopen();
        EXPECT_EQ(stored(), first);
    }
}

TEST_F(MainFrame, TheWindowFitsTheScreenAndAStatusTextStaysOneLine) {
    const QRect area = frame_->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame_->frameGeometry())) << "the default 1024 x 768 on a smaller screen";
    EXPECT_LE(frame_->minimumWidth(), 632) << "a 640 x 480 screen holds the smallest window";
    EXPECT_LE(frame_->minimumHeight(), 440);

    const QSize before = frame_->size();
    QString lines;
    for (int i = 1; i <= 100; ++i) lines += QString::number(i) + (i % 2 ? "\n" : "\r\n");
    for (int pane = 0; pane < 4; ++pane) {
        SCOPED_TRACE(pane);
        ASSERT_TRUE(frame_->SetStatusPaneText(pane, lines + lines));
        EXPECT_FALSE(frame_->statusPaneText(pane).contains('\n'));
        EXPECT_FALSE(frame_->statusPaneText(pane).contains('\r'));
        EXPECT_TRUE(frame_->statusPaneText(pane).startsWith("1 2 3 "));
        QApplication::processEvents();
        EXPECT_EQ(frame_->size(), before);
    }
}

TEST_F(MainFrame, CtrlQEndsTheProgramAsBeendenDoes) {
    EXPECT_TRUE(frame_->action(cmd::kExit)->shortcuts().contains(QKeySequence(Qt::ControlModifier | Qt::Key_Q)));
    QTest::keyClick(frame_.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(frame_->gameView(), nullptr) << "the view went as at the end of the program";
}

}  // namespace
}  // namespace wirbelix

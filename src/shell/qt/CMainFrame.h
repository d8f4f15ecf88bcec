// CMainFrame: the program's main window, "Das Spiel - Wirbelix". It holds the game view as its
// central widget, the menu, the toolbar and the status bar, and carries out every command of the
// command table: the view's through the view's dispatch, the others through the table's rows,
// which call this window as FrameCommands: its own (zoom, fixing the window in the foreground,
// the flat toolbar, showing and hiding the bars, the end of the program) and the application's
// (the About and key-assignment boxes). Check marks and enabled states come from the rows'
// rules.
//
// Every command's action belongs to the main window itself, so its keys work whichever child
// has the keyboard focus and while the menu bar and toolbar are hidden (zoom). The player keys
// F7 and F8, which the game view reads itself, are handed to the view wherever in this window
// they arrive; a lone Alt does not move the keyboard to the menu bar (the menus' Alt+letter
// keys open them as usual).
//
// Size: never smaller than kMinimumWidth x kMinimumHeight, and placed inside the screen's
// available area (QtWindowPlacement.h); status-bar texts are shown on one line and never widen
// the window. Menu items and
// toolbar buttons share the actions: prompts appear in the status bar ("Bereit" when idle),
// tooltips on the buttons, check marks are brought up to date as a menu opens.
//
// Settings: "FlatMode" and "ShowGamerBar" under "Software\Kivo\Wirbelix\Settings", read when
// the frame is made and written when it goes.
//
// Thread contract: window (GUI) thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>

#include "commands/FrameCommands.h"
#include "spin/SpinResult.h"

class QAction;
class QLabel;
class QToolBar;

namespace wirbelix {

class HistoryRecorder;
class QtGameView;
class QtWindowSystem;
class ResultSpeaker;

// The caption of the main window: the document's title before the application's.
inline constexpr char kMainCaption[] = "Das Spiel - Wirbelix";

class CMainFrame : public QMainWindow, private FrameCommands, private SpinListener {
    Q_OBJECT

public:
    explicit CMainFrame(QtWindowSystem& windowSystem, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QtGameView* gameView() { return view_; }
    QToolBar* toolBar() { return toolBar_; }
    // The action of a command number (null for numbers not in the command table).
    QAction* action(int command) const;

    // Shows the window for the first time: where it was when the program last ended (maximized
    // if it was), else at its default size where the window system puts it.
    void ShowAtStart();

    // Carries out a command number (menu, key, toolbar, remote box, other programs).
    void ExecuteCommand(int command);
    // Brings every action's check mark and enabled state up to date.
    void UpdateCommands();

    // 0 normal; 1 zoomed from a normal window; 2 zoomed from a maximized one.
    int zoomState() const { return zoomState_; }
    bool flatMode() const { return flatMode_; }
    bool topMost() const { return topMost_; }

    // The status bar's message pane (the idle text "Bereit" or a prompt).
    QString statusMessage() const;

    // The game's last result and when it came (milliseconds since 1970, the wall clock); none
    // before the first spin has come to rest.
    const std::optional<SpinResult>& lastResult() const { return lastResult_; }
    qint64 lastResultTime() const { return lastResultTime_; }

Q_SIGNALS:
    // A spin came to rest: lastResult() holds its result.
    void spinRested();

public:
    // Sets the text of a status-bar pane: 0 the message pane (shown until the next prompt
    // ends), 1 to 3 the caps-, num- and scroll-lock indicators. False for another pane.
    bool SetStatusPaneText(int pane, const QString& text);
    // The text a pane holds (empty for a pane that does not exist).
    QString statusPaneText(int pane) const;

    // The smallest client size: the dial stays as wide as a column of large stars.
    static constexpr int kMinimumWidth = 420;
    static constexpr int kMinimumHeight = 300;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateLockIndicators();
    // Whether a widget belongs to this window (a floating toolbar does, a dialog does not).
    bool IsInThisWindow(const QWidget* widget) const;
    // The label of a status-bar pane; null for a number that is no pane.
    QLabel* PaneLabel(int pane) const;

    // The frame's rows of the command table (FrameCommands).
    void OnExit() override;
    void OnAbout() override;
    void OnKeyAssignment() override;
    void OnGamepads() override;
    void OnPhones() override;
    void OnPhoneCode() override;
    void OnZoom() override;
    void OnFixWindow() override;
    void OnFlatToolbar() override;
    void OnToolbar() override;
    void OnStatusBar() override;
    void OnHistory() override;
    void OnSpeakResult() override;
    bool IsZoomed() const override { return zoomState_ != 0; }
    bool IsTopMost() const override { return topMost_; }
    bool IsFlatToolbar() const override { return flatMode_; }
    bool IsToolbarShown() const override;
    bool IsStatusBarShown() const override;
    bool IsSpeakingResults() const override;
    bool CanSpeak() const override;

    // The game's results (SpinListener): the message pane says the last one until the next
    // charge begins.
    void SpinRested(const SpinResult& result) override;
    void ChargeBegan() override;

    void ApplyFlatMode();

    QtWindowSystem& windowSystem_;
    std::unique_ptr<HistoryRecorder> history_;  // keeps every result in the history
    ResultSpeaker* speaker_ = nullptr;          // says results aloud when chosen
    std::optional<SpinResult> lastResult_;
    qint64 lastResultTime_ = 0;
    QtGameView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* ready_ = nullptr;
    QLabel* locks_[3] = {nullptr, nullptr, nullptr};  // caps, num, scroll
    std::map<int, QAction*> actions_;
    QMenuBar* menu_ = nullptr;  // kept while zoom takes it away

    bool flatMode_ = true;
    int showGamerBar_ = 0;
    bool topMost_ = false;
    int zoomState_ = 0;
    QPointer<QWidget> phoneCode_;  // the phones' QR code over the zoomed game, while shown
    bool toolBarWasVisible_ = true;
    bool statusBarWasVisible_ = true;
    bool viewDestroyed_ = false;
};

}  // namespace wirbelix

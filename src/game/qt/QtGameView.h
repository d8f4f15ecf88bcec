// QtGameView: the game view's window. It owns the CWirbelixView and only forwards to it: its
// creation and destruction, its size (in device pixels), the 20 ms frame timer, the player keys
// F7 and F8 and the commands. Its one child, a QtPictureWindow over the view's picture window,
// fills it and shows every frame.
//
// Keys: F7 and F8 pass through a KeyRepeatFilter, so that OnKeyUp comes only when the key is
// really up, whatever the keyboard's auto-repeat sends (on X11 the view first asks the server
// for detectable auto-repeat, which sends no release before the real one). Presses and releases
// carry the window system's own time stamps into tick time, so a hold is as long as the key
// was held even when the window thread read the events late. Repeated presses reach OnKeyDown
// (whose 8000 ms rule applies). When the view loses the keyboard focus with F7 or F8 down, the
// key counts as released then, since its real release will go elsewhere.
//
// Frames: the 20 ms timer runs the frame step. With "Flüssige Bewegung" on, while a charge or a
// spin is under way, the frames follow the screen's refresh instead: on Wayland each frame asks
// the compositor for the next (QWindow::requestUpdate, answered at its frame callback); on X11
// and elsewhere, where Qt's own update requests come after a fixed idle time, a precise timer
// keeps to the refresh period of the window's screen (QScreen::refreshRate), on a grid of
// nanosecond deadlines so that the intervals average the period. When the game is idle again
// the 20 ms timer takes over. Only when frames are drawn changes: the game reads its tick clock.
//
// High-density screens: the back buffer has the screen's device pixels, so the dial and rotor
// are drawn at full resolution; the view's pixel ratio scales the bar columns and stars so they
// keep their size relative to the window.
//
// Thread contract: window (GUI) thread only.
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KeyRepeatFilter.h"

class QKeyEvent;
class QWindow;

namespace wirbelix {

class CWirbelixView;
class QtPictureWindow;

// What a screen reader says of the game view: its name (followed by the last result while one is
// shown, so that the result is announced as the name changes) and how to play.
inline constexpr char kGameViewAccessibleName[] = "Wirbelix";
inline constexpr char kGameViewAccessibleDescription[] =
    "Würfelspiel für zwei: F7 (erster Spieler) oder F8 (zweiter Spieler) gedrückt halten und "
    "loslassen, je länger, desto stärker der Schwung. Der Abschnitt, auf dem der Zeiger stehen "
    "bleibt, ist das Ergebnis. F5 startet ohne Balken, F6 hält den Zeiger an, F1 bis F4 zählen "
    "die Sterne.";

class QtGameView : public QWidget {
    Q_OBJECT

public:
    // Constructs the view (it reads its settings) and creates its window: the picture window
    // and everything OnCreate starts. The window system must be installed before.
    explicit QtGameView(QWidget* parent = nullptr);
    // Destroys the view's window (sound stopped, output closed), then the view (settings
    // stored, remote thread ended).
    ~QtGameView() override;

    CWirbelixView& view() { return *view_; }
    QtPictureWindow* pictureWidget() { return picture_; }

    // Starts or stops the frame timer (the window system's StartTimer and StopTimer).
    void StartFrameTimer(int periodMs);
    void StopFrameTimer();

    // Runs a frame step now (as the timer would).
    void Step();

    // Takes a key event of F7 or F8 wherever in the main window it arrived; answers false for
    // other keys (which are left to the caller).
    bool HandlePlayerKey(QKeyEvent* event);

    // The filter the player keys pass through (tests switch its mode).
    KeyRepeatFilter& keyFilter() { return keys_; }

    // Frames paced to the screen: whether they are now, and the intervals between paced frames
    // since the last ResetPacingFigures (for measurements; nothing depends on them).
    bool PacingFrames() const { return paced_; }
    struct PacingFigures {
        std::int64_t frames = 0;                    // intervals counted
        double minMs = 0, maxMs = 0, meanMs = 0;    // between two paced frames
        double sumSquares = 0;                      // of the intervals, ms^2 (for their spread)
        double periodMs = 0;                        // the period aimed at (0 on Wayland)
        double StdDevMs() const;
    };
    const PacingFigures& Pacing() const { return figures_; }
    void ResetPacingFigures() {
        const double period = figures_.periodMs;
        figures_ = PacingFigures{};
        figures_.periodMs = period;
        lastPacedNs_ = -1;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplySize();
    void Apply(const std::vector<KeyChange>& changes);
    // Decides the releases the key filter holds back once they are due.
    void PollKeys();
    // Runs an extra frame step kAnswerDelayMs from now.
    void StepSoon();
    // A frame the pacing asked for: the step, then the next one asked for while still wanted.
    void PacedFrame();
    // Starts or ends the pacing as the game needs it; due: ask for the next paced frame.
    void UpdatePacing(bool due);
    void AskForPacedFrame();
    void StopPacing();
    static constexpr int kAnswerDelayMs = 6;

    std::unique_ptr<CWirbelixView> view_;
    QtPictureWindow* picture_ = nullptr;  // child; deleted before view_
    QBasicTimer frameTimer_;
    int framePeriodMs_ = 0;      // the frame timer's period while it is meant to run, else 0
    bool paced_ = false;         // frames follow the screen, the frame timer rests
    bool updateAsked_ = false;   // a paced frame was asked of the window (Wayland)
    QPointer<QWindow> pacedWindow_;  // the top-level window asked (its update requests are filtered)
    QBasicTimer paceTimer_;      // the paced frames elsewhere
    QElapsedTimer paceClock_;
    std::int64_t nextFrameNs_ = 0, periodNs_ = 0;
    std::int64_t lastPacedNs_ = -1;
    PacingFigures figures_;
    KeyRepeatFilter keys_;
    bool keyPollQueued_ = false;
};

}  // namespace wirbelix

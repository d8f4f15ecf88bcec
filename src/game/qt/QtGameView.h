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
// High-density screens: the back buffer has the screen's device pixels, so the dial and rotor
// are drawn at full resolution; the view's pixel ratio scales the bar columns and stars so they
// keep their size relative to the window.
//
// Thread contract: window (GUI) thread only.
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/KeyRepeatFilter.h"

class QKeyEvent;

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplySize();
    void Apply(const std::vector<KeyChange>& changes);
    // Decides the releases the key filter holds back once they are due.
    void PollKeys();
    // Runs an extra frame step kAnswerDelayMs from now.
    void StepSoon();
    static constexpr int kAnswerDelayMs = 6;

    std::unique_ptr<CWirbelixView> view_;
    QtPictureWindow* picture_ = nullptr;  // child; deleted before view_
    QBasicTimer frameTimer_;
    KeyRepeatFilter keys_;
    bool keyPollQueued_ = false;
};

}  // namespace wirbelix

#include "game/qt/QtGameView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QKeyEvent>
#include <QTimer>
#include <QResizeEvent>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "game/GameView.h"
#include "game/qt/QtWindowSystem.h"
#include "platform/TickCount.h"
#include "platform/qt/DetectableAutoRepeat.h"
#include "ui/qt/QtPictureWindow.h"

namespace wirbelix {

namespace {

// The view's number of a player key, or 0.
int PlayerKey(int qtKey) {
    if (qtKey == Qt::Key_F7) return kKeyF7;
    if (qtKey == Qt::Key_F8) return kKeyF8;
    return 0;
}

// The window system's time stamp of a key event, where it is one the X server or the Wayland
// compositor made (also when the main window hands such an event on to the view). Events made
// inside the program (tests, other widgets) carry none.
std::optional<std::uint32_t> WindowSystemStamp(const QKeyEvent* event) {
    static const bool stamped = [] {
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    }();
    if (!stamped || event->timestamp() == 0) return std::nullopt;
    return static_cast<std::uint32_t>(event->timestamp());
}

}  // namespace

QtGameView::QtGameView(QWidget* parent) : QWidget(parent), view_(std::make_unique<CWirbelixView>()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromUtf8(kGameViewAccessibleName));
    setAccessibleDescription(QString::fromUtf8(kGameViewAccessibleDescription));
    keys_.SetReleasesFinal(EnableDetectableAutoRepeat());
    // The window system reaches this view (its timer, its picture) from the view's creation on.
    if (auto* ws = dynamic_cast<QtWindowSystem*>(CurrentWindowSystem())) ws->SetGameView(this);
    picture_ = new QtPictureWindow(view_->m_Renderer.Window(), 0, this);
    picture_->setFocusProxy(this);
    picture_->setFocusPolicy(Qt::NoFocus);
    view_->SetPixelRatio(devicePixelRatioF());
    // A large picture is scaled for a new size on a thread of its own: the window keeps
    // answering and shows the pictures it has until the new ones are ready.
    view_->m_Renderer.ScaleInBackground(true);
    view_->OnCreate(true, picture_);
}

QtGameView::~QtGameView() {
    StopFrameTimer();
    if (pacedWindow_) pacedWindow_->removeEventFilter(this);
    view_->OnDestroy();
    delete picture_;  // it refers to the view's picture window
    picture_ = nullptr;
    view_.reset();
}

void QtGameView::StartFrameTimer(int periodMs) {
    framePeriodMs_ = periodMs;
    if (!paced_) frameTimer_.start(periodMs, Qt::PreciseTimer, this);
}

void QtGameView::StopFrameTimer() {
    framePeriodMs_ = 0;
    frameTimer_.stop();
    StopPacing();
}

void QtGameView::Step() {
    // A message box at the end of the step runs the event loop, in which the window (and this
    // view) may go: nothing of it is touched then.
    const QPointer<QtGameView> alive(this);
    view_->OnTimer(kFrameTimerId);
    if (alive) UpdatePacing(false);
}

void QtGameView::PacedFrame() {
    if (paceClock_.isValid()) {
        const std::int64_t now = paceClock_.nsecsElapsed();
        if (lastPacedNs_ >= 0) {
            const double ms = double(now - lastPacedNs_) / 1e6;
            PacingFigures& f = figures_;
            f.minMs = f.frames == 0 ? ms : std::min(f.minMs, ms);
            f.maxMs = f.frames == 0 ? ms : std::max(f.maxMs, ms);
            f.meanMs += (ms - f.meanMs) / double(f.frames + 1);
            f.sumSquares += ms * ms;
            ++f.frames;
        }
        lastPacedNs_ = now;
    }
    const QPointer<QtGameView> alive(this);
    view_->OnTimer(kFrameTimerId);
    if (alive) UpdatePacing(true);
}

double QtGameView::PacingFigures::StdDevMs() const {
    if (frames < 2) return 0;
    const double variance = sumSquares / double(frames) - meanMs * meanMs;
    return variance > 0 ? std::sqrt(variance) : 0;
}

void QtGameView::UpdatePacing(bool due) {
    // Pacing needs a running frame timer to stand in for (the window shown, the view created).
    const bool want = framePeriodMs_ > 0 && view_->WantsScreenPacedFrames();
    if (!want) {
        if (paced_) {
            StopPacing();
            if (framePeriodMs_ > 0) frameTimer_.start(framePeriodMs_, Qt::PreciseTimer, this);
        }
        return;
    }
    if (!paced_) {
        paced_ = true;
        frameTimer_.stop();
        if (!paceClock_.isValid()) paceClock_.start();
        const QScreen* s = screen();
        const double hz = s != nullptr && s->refreshRate() >= 20.0 ? s->refreshRate() : 60.0;
        periodNs_ = static_cast<std::int64_t>(1e9 / hz);
        figures_.periodMs = double(periodNs_) / 1e6;
        nextFrameNs_ = paceClock_.nsecsElapsed();
        lastPacedNs_ = -1;
        due = true;
    }
    if (due) AskForPacedFrame();
}

void QtGameView::AskForPacedFrame() {
    static const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    QWindow* w = window()->windowHandle();
    if (wayland && w != nullptr && w->isExposed()) {
        // The compositor's frame callback answers: one frame per refresh, in step with it.
        if (pacedWindow_ != w) {
            if (pacedWindow_) pacedWindow_->removeEventFilter(this);
            pacedWindow_ = w;
            w->installEventFilter(this);
        }
        figures_.periodMs = 0;
        updateAsked_ = true;
        w->requestUpdate();
        // A window the compositor does not show gets no frame callbacks; the game still needs
        // its frames (a spin ends in one), at least every two periods of the frame timer.
        paceTimer_.start(2 * framePeriodMs_, Qt::PreciseTimer, this);
        return;
    }
    // The next deadline on the grid of refresh periods, a late frame skipping those it missed.
    const std::int64_t now = paceClock_.nsecsElapsed();
    nextFrameNs_ += periodNs_;
    if (nextFrameNs_ <= now) nextFrameNs_ += ((now - nextFrameNs_) / periodNs_ + 1) * periodNs_;
    const int delayMs = static_cast<int>((nextFrameNs_ - now + 999999) / 1000000);
    paceTimer_.start(delayMs, Qt::PreciseTimer, this);
}

void QtGameView::StopPacing() {
    paced_ = false;
    updateAsked_ = false;
    paceTimer_.stop();
}

bool QtGameView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pacedWindow_ && event->type() == QEvent::UpdateRequest && updateAsked_) {
        // Our own request: the frame step invalidates what it drew, which the widgets paint.
        // The widget window would repaint the whole window on it, so it goes no further.
        updateAsked_ = false;
        if (paced_) PacedFrame();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QtGameView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == frameTimer_.timerId()) Step();
    else if (event->timerId() == paceTimer_.timerId()) {
        paceTimer_.stop();
        if (paced_) PacedFrame();
    } else QWidget::timerEvent(event);
}

void QtGameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplySize();
}

bool QtGameView::event(QEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange) {
        view_->SetPixelRatio(devicePixelRatioF());
        ApplySize();
    }
#endif
    return QWidget::event(event);
}

void QtGameView::ApplySize() {
    picture_->setGeometry(rect());
    const qreal ratio = devicePixelRatioF();
    view_->OnSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
}

void QtGameView::keyPressEvent(QKeyEvent* event) {
    if (!HandlePlayerKey(event)) QWidget::keyPressEvent(event);
}

void QtGameView::keyReleaseEvent(QKeyEvent* event) {
    if (!HandlePlayerKey(event)) QWidget::keyReleaseEvent(event);
}

bool QtGameView::HandlePlayerKey(QKeyEvent* event) {
    const int key = PlayerKey(event->key());
    if (key == 0) return false;
    RawKeyEvent raw;
    raw.key = key;
    raw.press = event->type() == QEvent::KeyPress;
    raw.stamp = WindowSystemStamp(event);
    raw.received = GetTickCount();
    raw.markedRepeat = event->isAutoRepeat();
    Apply(keys_.Take(raw));
    if (keys_.Pending()) PollKeys();
    event->accept();
    return true;
}

void QtGameView::Apply(const std::vector<KeyChange>& changes) {
    for (const KeyChange& change : changes) {
        switch (change.kind) {
            case KeyChange::Down:
                view_->OnKeyDown(change.key, change.time);
                StepSoon();
                break;
            case KeyChange::Repeat:
                view_->OnKeyDown(change.key, change.time);  // the view lets one through after 8000 ms
                break;
            case KeyChange::Up:
                view_->OnKeyUp(change.key, change.time, change.earlierBy);
                StepSoon();
                break;
        }
    }
}

void QtGameView::PollKeys() {
    Apply(keys_.Poll(GetTickCount()));
    if (!keys_.Pending() || keyPollQueued_) return;
    keyPollQueued_ = true;
    QTimer::singleShot(static_cast<int>(KeyRepeatFilter::kDecideMs), Qt::PreciseTimer, this, [this] {
        keyPollQueued_ = false;
        PollKeys();
    });
}

void QtGameView::StepSoon() {
    // A few milliseconds after a press or release the bar has risen by a line and the rotor
    // has turned by a degree or two: showing that at once, instead of at the next tick of the
    // 20 ms timer, halves the time until the player sees an answer.
    QTimer::singleShot(kAnswerDelayMs, Qt::PreciseTimer, this, [this] { Step(); });
}

void QtGameView::focusOutEvent(QFocusEvent* event) {
    Apply(keys_.ReleaseAll(GetTickCount()));
    QWidget::focusOutEvent(event);
}

}  // namespace wirbelix

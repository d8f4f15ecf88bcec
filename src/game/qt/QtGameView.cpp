#include "game/qt/QtGameView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QResizeEvent>
#include <QTimerEvent>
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
    view_->OnDestroy();
    delete picture_;  // it refers to the view's picture window
    picture_ = nullptr;
    view_.reset();
}

void QtGameView::StartFrameTimer(int periodMs) { frameTimer_.start(periodMs, Qt::PreciseTimer, this); }

void QtGameView::StopFrameTimer() { frameTimer_.stop(); }

void QtGameView::Step() { view_->OnTimer(kFrameTimerId); }

void QtGameView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == frameTimer_.timerId()) Step();
    else QWidget::timerEvent(event);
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
                view_->OnKeyUp(change.key, change.time);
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

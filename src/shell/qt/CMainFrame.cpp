#include "shell/qt/CMainFrame.h"

#include <QAction>
#include <initializer_list>
#include <utility>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProxyStyle>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "commands/CommandTable.h"
#include "game/GameView.h"
#include "game/qt/QtGameView.h"
#include "game/qt/QtWindowSystem.h"
#include "pictures/RasterImage.h"
#include "pictures/qt/QtRasterImage.h"
#include "platform/qt/LockKeys.h"
#include "platform/qt/Utf8Text.h"
#include "remote/qt/GamepadDialog.h"
#include "remote/qt/PhoneCodeOverlay.h"
#include "remote/qt/PhoneDialog.h"
#include "settings/RegistryKey.h"
#include "shell/MainMenu.h"
#include "shell/SettingsWarning.h"
#include "shell/HistoryRecorder.h"
#include "shell/qt/AboutDialog.h"
#include "shell/qt/HistoryDialog.h"
#include "shell/qt/KeyAssignmentDialog.h"
#include "shell/qt/QtWindowPlacement.h"
#include "shell/qt/ResultSpeaker.h"
#include "ui/ButtonBitmap.h"

namespace wirbelix {

namespace {

constexpr const char* kSettingsKey = "Settings";
constexpr const char* kFlatModeValue = "FlatMode";
constexpr const char* kShowGamerBarValue = "ShowGamerBar";
constexpr const char* kSpeakResultValue = "SpeakResult";

// A virtual-key number with modifier bits as a Qt key sequence.
QKeySequence KeyOf(int key) {
    int qt = 0;
    const int code = key & 0xFFFF;
    if (code >= vk::kF1 && code <= vk::kF10) qt = Qt::Key_F1 + (code - vk::kF1);
    else if (code == vk::kBack) qt = Qt::Key_Backspace;
    else if (code == vk::kInsert) qt = Qt::Key_Insert;
    else if (code == vk::kDelete) qt = Qt::Key_Delete;
    else qt = code;  // letters are their upper-case ASCII
    if (key & vk::kCtrl) qt |= Qt::ControlModifier;
    if (key & vk::kShift) qt |= Qt::ShiftModifier;
    if (key & vk::kAlt) qt |= Qt::AltModifier;
    return QKeySequence(qt);
}

// The menu text without the shortcut shown after the tab (Qt shows the action's own keys).
QString MenuText(const CommandInfo& info) {
    return FromUtf8(CommandMenuLabel(info));
}

// The toolbar's pictures: the cells of bitmap 128, its light grey background transparent.
QPixmap ToolbarPicture(int cell) {
    static const QImage strip = [] {
        RasterImage bitmap;
        if (!bitmap.LoadBitmapResource(kToolbarBitmap)) return QImage();
        return ToQImage(bitmap, kButtonMaskColour);
    }();
    if (strip.isNull() || cell < 0) return {};
    return QPixmap::fromImage(strip.copy(cell * kToolbarImageWidth, 0, kToolbarImageWidth, kToolbarImageHeight));
}

// The menu bar's look and feel, except that a lone Alt does not hand it the keyboard. The
// styles this runs with show nothing of that state until a menu opens, so the player keys went
// to an invisible menu bar. The menus' own keys (Alt+D, Alt+B, ...) open them as before, and
// closing a menu with Escape gives the keyboard back to the game.
class NoAltMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A text as one line: each line break (CR LF counted once) becomes a space.
QString OneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool lineBreak = c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
                               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (!lineBreak) {
            line += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        line += u' ';
    }
    return line;
}

// Reads numbers of the frame's settings key; a missing value leaves its default.
void ReadSettings(std::initializer_list<std::pair<const char*, int*>> values) {
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE) || !key.OpenSubKey(kSettingsKey)) return;
    for (auto [name, value] : values) {
        key.ReadDword(value, name);
    }
}

}  // namespace

CMainFrame::CMainFrame(QtWindowSystem& windowSystem, QWidget* parent)
    : QMainWindow(parent), windowSystem_(windowSystem) {
    int flat = 1, speak = 0;
    ReadSettings({{kFlatModeValue, &flat}, {kShowGamerBarValue, &showGamerBar_}, {kSpeakResultValue, &speak}});
    flatMode_ = flat != 0;
    history_ = std::make_unique<HistoryRecorder>();
    speaker_ = new ResultSpeaker(this);
    speaker_->setEnabled(speak != 0);

    setWindowTitle(QString::fromUtf8(kMainCaption));
    windowSystem_.SetMainWindow(this);
    windowSystem_.SetCommandHandler([this](int command) { ExecuteCommand(command); });
    view_ = new QtGameView(this);
    setCentralWidget(view_);
    CreateActions();
    CreateMenu();
    CreateToolBar();
    CreateStatusBar();
    view_->view().AddSpinListener(this);
    view_->view().AddSpinListener(history_.get());
    view_->view().AddSpinListener(speaker_);
    statusBarWasVisible_ = true;
    toolBarWasVisible_ = true;
    UpdateCommands();
    // Below this the dial between the two bar columns shrinks to nothing (the columns of the
    // large stars are 136 pixels wide, with their separators 284 together): the smallest window
    // keeps a dial as wide as a column, and still fits a 640 x 480 screen.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The size the window opens with when no placement was saved; the saved placement, if any,
    // replaces it before the first show (and before anything makes the native window). Either
    // is fitted into the screen.
    resize(1024, 768);
    RestoreWindowPlacement(this);
    // What the settings store found as the frame and the view read it (a damaged file kept
    // aside, changes that cannot be kept), said once as the picture errors are.
    ShowSettingsWarning();
    // The player keys reach the game wherever in this window they arrive.
    QCoreApplication::instance()->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    QCoreApplication::instance()->removeEventFilter(this);
    // The view outlives the frame's own members by a moment: it must not tell them anything more.
    if (view_) {
        view_->view().RemoveSpinListener(speaker_);
        view_->view().RemoveSpinListener(history_.get());
        view_->view().RemoveSpinListener(this);
    }
    RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE) && key.OpenSubKey(kSettingsKey)) {
        key.WriteDword(flatMode_ ? 1 : 0, kFlatModeValue);
        key.WriteDword(showGamerBar_, kShowGamerBarValue);
        key.WriteDword(speaker_->enabled() ? 1 : 0, kSpeakResultValue);
    }
    windowSystem_.SetCommandHandler(nullptr);
    windowSystem_.SetMainWindow(nullptr);
}

// ---- Actions, menu, toolbar, status bar ---------------------------------------------------------

void CMainFrame::CreateActions() {
    for (const CommandInfo& info : Commands()) {
        auto* act = new QAction(this);
        act->setText(MenuText(info));
        QList<QKeySequence> keys;
        for (int key : info.keys)
            if (key != 0) keys.append(KeyOf(key));
        act->setShortcuts(keys);
        act->setShortcutContext(Qt::WindowShortcut);
        act->setStatusTip(FromUtf8(CommandPrompt(info)));
        const std::string_view tip = CommandToolTip(info);
        if (!tip.empty()) act->setToolTip(FromUtf8(tip));
        if (const int cell = ToolbarImageOf(info.id); cell >= 0) act->setIcon(QIcon(ToolbarPicture(cell)));
        act->setCheckable(info.checked != nullptr || info.frameChecked != nullptr);
        const int id = info.id;
        connect(act, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        // The window's own action: its keys work with or without menu bar and toolbar.
        addAction(act);
        actions_[id] = act;
    }
    // Keys that carry commands nobody handles: taken here so they have no effect anywhere.
    for (const InertKey& inert : InertKeys()) {
        auto* act = new QAction(this);
        act->setShortcut(KeyOf(inert.key));
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
    }
}

QAction* CMainFrame::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::CreateMenu() {
    menu_ = menuBar();
    auto* style = new NoAltMenuStyle;
    style->setParent(menu_);
    menu_->setStyle(style);
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = menu_->addMenu(QString::fromUtf8(popup.title));
        for (int id : popup.items) {
            if (id == 0) menu->addSeparator();
            else menu->addAction(actions_.at(id));
        }
        // Check marks and enabled states are brought up to date as the popup opens.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
}

void CMainFrame::CreateToolBar() {
    toolBar_ = new QToolBar(FromUtf8(CommandToolTip(*FindCommand(cmd::kToolbar))), this);
    toolBar_->setObjectName("toolBar");
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    for (int id : ToolbarButtons()) {
        if (id == 0) toolBar_->addSeparator();
        else toolBar_->addAction(actions_.at(id));
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this] { UpdateCommands(); });
    ApplyFlatMode();
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    // The message pane: "Bereit" while no prompt is shown (a prompt hides it for its time).
    ready_ = new QLabel(QString::fromUtf8(texts::kReady), bar);
    // However long a text another program puts here, it never widens the window.
    ready_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(ready_, 1);
    const char* names[3] = {texts::kCapsLock, texts::kNumLock, texts::kScrollLock};
    for (int i = 0; i < 3; ++i) {
        locks_[i] = new QLabel(QString::fromUtf8(names[i]), bar);
        locks_[i]->setAlignment(Qt::AlignCenter);
        const int width = locks_[i]->fontMetrics().horizontalAdvance("NUM") + 12;
        locks_[i]->setMinimumWidth(width);
        locks_[i]->setMaximumWidth(4 * width);  // a long text is cut, the window keeps its size
        locks_[i]->setFrameShape(QFrame::Panel);
        locks_[i]->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(locks_[i]);
    }
    UpdateLockIndicators();
    // The lock keys may change in any window; look again now and then.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &CMainFrame::UpdateLockIndicators);
    poll->start(500);
}

QString CMainFrame::statusMessage() const {
    const QString message = statusBar()->currentMessage();
    return message.isEmpty() ? ready_->text() : message;
}

QLabel* CMainFrame::PaneLabel(int pane) const {
    if (pane == 0) return ready_;
    return pane >= 1 && pane <= 3 ? locks_[pane - 1] : nullptr;
}

bool CMainFrame::SetStatusPaneText(int pane, const QString& text) {
    QLabel* label = PaneLabel(pane);
    if (!label) return false;
    // A plain text on one line: nothing another program sends is read as markup or makes the
    // status bar taller.
    label->setTextFormat(Qt::PlainText);
    label->setText(OneLine(text));
    if (pane == 0) statusBar()->clearMessage();
    return true;
}

QString CMainFrame::statusPaneText(int pane) const {
    const QLabel* label = PaneLabel(pane);
    return label ? label->text() : QString();
}

void CMainFrame::SpinRested(const SpinResult& result) {
    const QString text = FromUtf8(ResultText(result));
    SetStatusPaneText(0, text);
    // The game view's accessible name changes with it, which a screen reader announces.
    if (view_) view_->setAccessibleName(QString::fromUtf8(kGameViewAccessibleName) + ", " + text);
    lastResult_ = result;
    lastResultTime_ = QDateTime::currentMSecsSinceEpoch();
    Q_EMIT spinRested();
}

void CMainFrame::ChargeBegan() {
    SetStatusPaneText(0, QString::fromUtf8(texts::kReady));
    if (view_) view_->setAccessibleName(QString::fromUtf8(kGameViewAccessibleName));
}

void CMainFrame::UpdateLockIndicators() {
    // Where the window system does not tell the lock keys' states, the indicators stay greyed.
    const std::optional<LockKeys> keys = ReadLockKeys();
    const bool on[3] = {keys && keys->caps, keys && keys->num, keys && keys->scroll};
    for (int i = 0; i < 3; ++i) locks_[i]->setEnabled(on[i]);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && view_ && watched != view_) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((key == Qt::Key_F7 || key == Qt::Key_F8) && widget && IsInThisWindow(widget)) {
            // Another part of the window has the keyboard (a toolbar button, the menu bar): the
            // game takes it back and gets the key itself, with its time stamp.
            if (e->type() == QEvent::KeyPress && !view_->hasFocus()) view_->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(view_, e);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool CMainFrame::IsInThisWindow(const QWidget* widget) const {
    const QWidget* window = widget->window();
    // A floating toolbar is a window of its own, but part of this one; a dialog is not.
    if (window != this && qobject_cast<const QToolBar*>(window)) window = window->parentWidget();
    return window == this;
}

bool CMainFrame::event(QEvent* e) {
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::WindowActivate) UpdateLockIndicators();
    return QMainWindow::event(e);
}

void CMainFrame::UpdateCommands() {
    for (auto& [id, act] : actions_) {
        const CommandInfo* info = FindCommand(id);
        int checked = -1;
        if (info->target == CommandTarget::View) {
            // A command without a handler is disabled.
            act->setEnabled(view_ && view_->view().HandlesCommand(id));
            if (view_) checked = view_->view().CommandChecked(id);
        } else {
            if (info->frameEnabled) act->setEnabled(info->frameEnabled(*this));
            if (info->frameChecked) checked = info->frameChecked(*this);
        }
        if (checked >= 0) act->setChecked(checked == 1);
    }
}

// ---- Commands --------------------------------------------------------------------------------

void CMainFrame::ExecuteCommand(int command) {
    // The view takes its own rows (and its picture window's command); every other row is this
    // frame's. A number without a row or a row without a handler does nothing.
    if (!(view_ && view_->view().OnCommand(command))) {
        const CommandInfo* info = FindCommand(command);
        if (info && info->frameHandler) info->frameHandler(*this);
    }
    UpdateCommands();
}

void CMainFrame::OnExit() { close(); }

void CMainFrame::OnAbout() { ShowAboutDialog(this); }

void CMainFrame::OnKeyAssignment() { ShowKeyAssignmentDialog(this); }

void CMainFrame::OnGamepads() {
    if (view_) ShowGamepadDialog(this, view_->view().Gamepads());
}

void CMainFrame::OnPhones() {
    if (view_) ShowPhoneDialog(this, view_->view().Phones());
}

void CMainFrame::OnPhoneCode() {
    if (!view_) return;
    if (zoomState_ == 0) return OnPhones();
    if (phoneCode_) {
        delete phoneCode_;
        return;
    }
    phoneCode_ = new PhoneCodeOverlay(view_->view().Phones(), view_);
}

void CMainFrame::OnHistory() {
    history_->Flush();  // the newest spin is in the history before it is read
    ShowHistoryDialog(this);
}

void CMainFrame::OnSpeakResult() {
    if (speaker_->available()) speaker_->setEnabled(!speaker_->enabled());
}

bool CMainFrame::IsSpeakingResults() const { return speaker_->enabled(); }

bool CMainFrame::CanSpeak() const { return speaker_->available(); }

void CMainFrame::OnToolbar() { toolBar_->setVisible(!toolBar_->isVisible()); }

void CMainFrame::OnStatusBar() { statusBar()->setVisible(!statusBar()->isVisible()); }

bool CMainFrame::IsToolbarShown() const { return toolBar_ && toolBar_->isVisible(); }

bool CMainFrame::IsStatusBarShown() const { return statusBar()->isVisible(); }

void CMainFrame::OnZoom() {
    if (zoomState_ == 0) {
        zoomState_ = isMaximized() ? 2 : 1;
        statusBarWasVisible_ = statusBar()->isVisible();
        toolBarWasVisible_ = toolBar_->isVisible();
        statusBar()->hide();
        toolBar_->hide();
        menuBar()->hide();
        // The whole screen, without caption and frame: the window manager's full screen.
        showFullScreen();
        if (view_) view_->view().SetCursorMode(zoomState_);
    } else {
        if (statusBarWasVisible_) statusBar()->show();
        if (toolBarWasVisible_) toolBar_->show();
        menuBar()->show();
        if (zoomState_ == 2) showMaximized();
        else showNormal();
        zoomState_ = 0;
        delete phoneCode_;  // the whole window shows the dialog's way in again
        if (view_) view_->view().SetCursorMode(0);
    }
    update();
}

void CMainFrame::OnFixWindow() {
    topMost_ = !topMost_;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topMost_);
    // QWidget::setWindowFlags would hide the window and make its native window anew: the window
    // lost the keyboard, and the window manager placed it again, off by its decorations. The
    // widget takes the flag without that, and its native window, if there is one, is told
    // directly (on X11 the window manager's "above" state changes on the mapped window).
    overrideWindowFlags(flags);
    if (QWindow* native = windowHandle()) native->setFlags(flags);
}

void CMainFrame::OnFlatToolbar() {
    flatMode_ = !flatMode_;
    ApplyFlatMode();
    if (toolBar_->isVisible()) {
        toolBar_->hide();
        toolBar_->show();
    }
}

void CMainFrame::ApplyFlatMode() {
    // Flat: the buttons show a frame only under the mouse; raised: always.
    for (QToolButton* button : toolBar_->findChildren<QToolButton*>()) button->setAutoRaise(flatMode_);
}

// ---- Life cycle ------------------------------------------------------------------------------

void CMainFrame::ShowAtStart() {
    // Size, place and maximized state are set already (RestoreWindowPlacement).
    show();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The window goes: the view's window is destroyed first (the main window hidden at once, the
    // sound ended), then the view object stores its settings and ends its remote thread.
    if (view_ && !viewDestroyed_) {
        SaveWindowPlacement(this);  // while the window is still on screen with its frame
        viewDestroyed_ = true;
        delete view_;
        view_ = nullptr;
    }
    event->accept();
}

}  // namespace wirbelix

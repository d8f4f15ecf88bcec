#include "shell/qt/ControlBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QMetaObject>
#include <dbus/dbus.h>
#include <span>

#include "commands/CommandTable.h"
#include "shell/FrameMessages.h"
#include "shell/WirbelixDoc.h"
#include "shell/qt/CMainFrame.h"

namespace wirbelix {

namespace {

// How long a copy waits for its peer to take a peer text; the peer answers at once unless it
// is hanging, and then its caller gets 0.
constexpr int kPeerCallTimeout_ms = 5000;
// Peer calls waiting at the same time; more are refused at once, so that a caller cannot pile
// up waiting calls (and their callers' messages) without end.
constexpr int kMaxPendingPeerCalls = 16;
// How long the bus may take to answer the request for the name.
constexpr int kNameRequestTimeout_ms = 25000;

// The bus library stops reading a connection while the messages it has received and not yet
// freed exceed a limit (63 MiB unless set), and resumes once they are freed. The toolkit frees
// a call's message on the window thread after handling it, so the bus library asks from there
// for reading to resume; the toolkit cannot switch its socket watcher from a thread other than
// its own ("QSocketNotifier: Socket notifiers cannot be enabled or disabled from another
// thread"), and the connection would never read again: one call of 64 MiB, or a quick run of
// large ones, made the copy deaf for good. The limit is therefore set far above the largest
// message the bus carries (128 MiB), so that reading is never stopped in the first place; the
// window thread refuses such texts at once, so they do not pile up.
constexpr long kMaxUnhandledBytes = 1L << 30;

// The bus daemon's own names and its answer "this connection now owns the name".
constexpr char kDaemonService[] = "org.freedesktop.DBus";
constexpr char kDaemonPath[] = "/org/freedesktop/DBus";
constexpr uint kNameFlagDoNotQueue = 4;
constexpr uint kNamePrimaryOwner = 1;

QDBusMessage DaemonCall(const char* method, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kDaemonService), QString::fromLatin1(kDaemonPath),
                                                       QString::fromLatin1(kDaemonService), QString::fromLatin1(method));
    call << name;
    return call;
}

std::span<const std::uint8_t> BytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

class FrameTarget : public CopyDataTarget {
public:
    FrameTarget(CMainFrame* frame, const CWirbelixDoc& document, std::string& peerText)
        : frame_(frame), document_(document), peerText_(peerText) {}
    std::string DocumentPath() const override {
        // The view goes first when the window closes; from then on there is no active document.
        return frame_ && frame_->gameView() ? document_.GetPathName() : std::string();
    }
    std::string CurrentDirectory() const override { return QDir::currentPath().toStdString(); }
    void SetPeerText(std::string text) override { peerText_ = std::move(text); }

private:
    CMainFrame* frame_;
    const CWirbelixDoc& document_;
    std::string& peerText_;
};

}  // namespace

QString BusNameOfProcess(qint64 pid) { return QString::fromLatin1(kBusNamePrefix) + QString::number(pid); }

bool IsCopyBusName(const QString& name) {
    const QString prefix = QString::fromLatin1(kBusNamePrefix);
    if (!name.startsWith(prefix)) return false;
    const QStringView digits = QStringView(name).mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 10) return false;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return false;
    return true;
}

ControlBus::ControlBus(CMainFrame& frame, const CWirbelixDoc& document, QDBusConnection connection, QObject* parent)
    : QObject(parent),
      frame_(&frame),
      document_(document),
      connection_(std::move(connection)),
      name_(BusNameOfProcess(QCoreApplication::applicationPid())) {
    if (!connection_.isConnected()) return;
    if (auto* raw = static_cast<DBusConnection*>(connection_.internalPointer()))
        dbus_connection_set_max_received_size(raw, kMaxUnhandledBytes);
    if (!connection_.registerObject(QString::fromLatin1(kBusObjectPath), this,
                                    QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return;
    // Every result, as it comes, to whoever listens on the bus.
    connect(&frame, &CMainFrame::spinRested, this, [this] {
        uint player = 0, section = 0, sections = 0, holdMs = 0;
        bool fromStart = false;
        double strength = 0.0;
        qlonglong time = 0;
        if (LastResult(player, fromStart, section, sections, holdMs, strength, time))
            Q_EMIT SpinRested(player, fromStart, section, sections, holdMs, strength, time);
    });
    exported_ = true;
    // The same requests as signals: what "dbus-send" sends unless told to wait for a reply.
    const QString path = QString::fromLatin1(kBusObjectPath), interface = QString::fromLatin1(kBusInterface);
    connection_.connect(QString(), path, interface, QStringLiteral("FrameControl"), QStringLiteral("us"), this,
                        SLOT(OnFrameControlSignal(uint, QString)));
    connection_.connect(QString(), path, interface, QStringLiteral("CopyData"), QStringLiteral("uuay"), this,
                        SLOT(OnCopyDataSignal(uint, uint, QByteArray)));
    connection_.connect(QString(), path, interface, QStringLiteral("SetStatusText"), QStringLiteral("iay"), this,
                        SLOT(OnSetStatusTextSignal(int, QByteArray)));
    // Asked for without waiting: a bus that stalls must not stall the window with it.
    QDBusMessage request = DaemonCall("RequestName", name_);
    request << kNameFlagDoNotQueue;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(request, kNameRequestTimeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        registered_ = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
                      reply.arguments().at(0).toUInt() == kNamePrimaryOwner;
    });
}

ControlBus::~ControlBus() {
    if (!exported_) return;
    // Sent without waiting for the answer; should it never arrive, the name goes with the
    // connection when the program ends.
    if (registered_) connection_.send(DaemonCall("ReleaseName", name_));
    connection_.unregisterObject(QString::fromLatin1(kBusObjectPath));
}

uint ControlBus::InstanceQuery(uint value) { return AnswerInstanceQuery(value); }

uint ControlBus::FrameControl(uint what, const QString& peer, QString& text) {
    text.clear();
    switch (what) {
        case kFrameControlQuit:
            if (!frame_) return 0;
            // Posted, so that the answer leaves before the window closes.
            QMetaObject::invokeMethod(frame_, [frame = frame_] { frame->ExecuteCommand(cmd::kExit); },
                                      Qt::QueuedConnection);
            return 1;
        case kFrameControlSendPeerText:
            return SendPeerText(peer);
        case kFrameControlPeerText:
            text = QString::fromStdString(peerText_);
            return 1;
        default:
            return 0;
    }
}

uint ControlBus::SendPeerText(const QString& peer) {
    // Only another copy of the game is ever called, never an arbitrary service.
    if (!IsCopyBusName(peer)) return 0;
    const std::string path = FrameTarget(frame_, document_, peerText_).DocumentPath();
    const QByteArray record = QByteArray::fromStdString(PeerTextRecord(path));
    const auto count = static_cast<uint>(record.size());
    if (peer == name_) return CopyDataLocal(kCopyDataPeerText, count, record) ? 1 : 0;
    QDBusMessage call = QDBusMessage::createMethodCall(peer, QString::fromLatin1(kBusObjectPath),
                                                       QString::fromLatin1(kBusInterface), QStringLiteral("CopyData"));
    call << kCopyDataPeerText << count << record;
    // A caller that waits for no answer (a signal, a call without a reply expected) gets none.
    const bool callerWaits = calledFromDBus() && message().type() == QDBusMessage::MethodCallMessage &&
                             message().isReplyRequired();
    if (!callerWaits) {
        connection_.send(call);
        return 0;
    }
    // The peer's answer is awaited off the window's path, and only so many at a time.
    if (pendingPeerCalls_ >= kMaxPendingPeerCalls) return 0;
    setDelayedReply(true);
    const QDBusMessage caller = message();
    ++pendingPeerCalls_;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kPeerCallTimeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, caller](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        --pendingPeerCalls_;
        const QDBusMessage reply = pending->reply();
        const uint result = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
                            reply.arguments().at(0).toBool();
        connection_.send(caller.createReply(QVariantList{QVariant::fromValue(result), QVariant(QString())}));
    });
    return 0;  // not sent: the answer above replaces it
}

bool ControlBus::CopyData(uint code, uint byteCount, const QByteArray& data) {
    return CopyDataLocal(code, byteCount, data);
}

bool ControlBus::CopyDataLocal(uint code, uint byteCount, const QByteArray& data) {
    FrameTarget target(frame_, document_, peerText_);
    return ProcessCopyData(code, byteCount, BytesOf(data), target);
}

uint ControlBus::SetStatusText(int pane, const QByteArray& text) {
    std::string decoded;
    const bool paneOk = pane >= 0 && pane < kStatusPaneCount;
    const bool textOk = DecodeMessageText(BytesOf(text), static_cast<std::uint32_t>(text.size()), false, decoded);
    if (!paneOk || !textOk) {
        if (calledFromDBus() && message().type() == QDBusMessage::MethodCallMessage)
            sendErrorReply(QDBusError::InvalidArgs, paneOk ? QStringLiteral("text is not UTF-8 or too long")
                                                           : QStringLiteral("no such status pane"));
        return 0;
    }
    if (frame_) frame_->SetStatusPaneText(pane, QString::fromStdString(decoded));
    return 0;
}

void ControlBus::OnFrameControlSignal(uint what, const QString& peer) {
    QString unused;
    FrameControl(what, peer, unused);
}

void ControlBus::OnCopyDataSignal(uint code, uint byteCount, const QByteArray& data) {
    CopyDataLocal(code, byteCount, data);
}

bool ControlBus::LastResult(uint& player, bool& fromStart, uint& section, uint& sections, uint& holdMs,
                            double& strength, qlonglong& time) {
    player = section = sections = holdMs = 0;
    fromStart = false;
    strength = 0.0;
    time = 0;
    if (!frame_ || !frame_->lastResult()) return false;
    const SpinResult& r = *frame_->lastResult();
    player = static_cast<uint>(r.player);
    fromStart = r.fromStart;
    section = static_cast<uint>(r.section);
    sections = static_cast<uint>(r.sections);
    holdMs = static_cast<uint>(r.holdMs);
    strength = r.strength;
    time = frame_->lastResultTime();
    return true;
}

void ControlBus::OnSetStatusTextSignal(int pane, const QByteArray& text) { SetStatusText(pane, text); }

}  // namespace wirbelix

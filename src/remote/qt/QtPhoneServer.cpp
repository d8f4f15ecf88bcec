#include "remote/qt/QtPhoneServer.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>
#include <map>
#include <vector>

#include "platform/ResourceTable.h"
#include "platform/TickCount.h"
#include "platform/qt/QueuedCall.h"
#include "remote/PhoneAccess.h"
#include "remote/PhoneSession.h"

namespace wirbelix {

namespace {

bool IsLocalPeer(const QHostAddress& address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = address.toIPv4Address();
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v4 >> 24), static_cast<std::uint8_t>(v4 >> 16),
                                       static_cast<std::uint8_t>(v4 >> 8), static_cast<std::uint8_t>(v4)};
        return IsLocalNetworkAddress(bytes);
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        return IsLocalNetworkAddress({reinterpret_cast<const std::uint8_t*>(v6.c), 16});
    }
    return false;
}

// The address a phone on the same network opens: the first IPv4 address of an interface that
// is up, on a local network and not the loopback; the loopback when there is none.
QString LocalNetworkAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && IsLocalPeer(ip)) return ip.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

// What the request for url is, by its target as it came (path and query, percent-encoded).
PhoneRequest ClassifyUrl(const QUrl& url, const std::string& key) {
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toUtf8();
    return ClassifyPhoneRequest({target.constData(), static_cast<std::size_t>(target.size())}, key);
}

std::string NewRandomKey() {
    std::uint8_t random[kPhoneKeyBytes];
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random),
                                         reinterpret_cast<quint32*>(random + kPhoneKeyBytes));
    return FormatPhoneKey(random);
}

// Accepts only the local networks' peers, and at most kPhoneSocketsMax connections at once,
// and sorts each by its first line (ClassifyPhoneRequestStart): the phones' WebSocket
// connections go to the WebSocket server, everything else to the HTTP server. A connection
// that is not a phone's after kPhoneIdleMs (a page loaded long ago, a client that opens and
// says nothing) is closed, so idle connections cannot keep the phones out.
class LocalTcpServer final : public QTcpServer {
public:
    struct Hooks {
        std::function<PhoneRequestStart(std::span<const std::uint8_t>)> classify;
        std::function<void(QTcpSocket*)> toWebSockets;
        std::function<bool(const QHostAddress&, quint16)> isPhone;
    };
    LocalTcpServer(QObject* parent, Hooks hooks) : QTcpServer(parent), hooks_(std::move(hooks)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The connections still there; counted by guarded pointers, as whoever takes a
        // connection over may cut every signal connection it has.
        std::erase_if(open_, [](const QPointer<QTcpSocket>& s) { return s.isNull(); });
        if (open_.size() >= static_cast<std::size_t>(kPhoneSocketsMax) || !IsLocalPeer(socket->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        open_.emplace_back(socket);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { Sort(socket); });
        const QPointer<QTcpSocket> guarded(socket);
        const QHostAddress peer = socket->peerAddress();
        const quint16 port = socket->peerPort();
        QTimer::singleShot(kPhoneIdleMs, this, [this, guarded, peer, port] {
            if (guarded && !hooks_.isPhone(peer, port)) {
                guarded->abort();
                guarded->deleteLater();
            }
        });
    }

private:
    // Looks at the first bytes without taking them, and hands the connection on once they
    // decide.
    void Sort(QTcpSocket* socket) {
        const QByteArray head = socket->peek(static_cast<qint64>(kPhoneRequestPeek));
        const auto start =
            hooks_.classify({reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size())});
        if (start == PhoneRequestStart::Undecided) return;
        disconnect(socket, &QIODevice::readyRead, this, nullptr);
        if (start == PhoneRequestStart::Socket) {
            // From now on it goes with the phone's WebSocket, and is deleted after it (the
            // WebSocket uses it until it is deleted itself).
            disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            hooks_.toWebSockets(socket);
            return;
        }
        addPendingConnection(socket);
        emit newConnection();          // the HTTP server takes it and listens for its data,
        emit socket->readyRead();      // which is here already
    }

    Hooks hooks_;
    std::vector<QPointer<QTcpSocket>> open_;
};

// The page and 403 for everything else; the WebSocket upgrade is Qt's.
class PhoneHttpServer final : public QAbstractHttpServer {
public:
    explicit PhoneHttpServer(const std::string& key) : key_(key) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        if (request.method() == QHttpServerRequest::Method::Get && ClassifyUrl(request.url(), key_) == PhoneRequest::Page) {
            const ResourceBytes page = FindResource("HTML", "PHONE");
            responder.write(QByteArray(reinterpret_cast<const char*>(page.data()), static_cast<qsizetype>(page.size())),
                            {{"Content-Type", "text/html; charset=utf-8"},
                             {"Cache-Control", "no-store"},
                             {"Referrer-Policy", "no-referrer"},
                             {"X-Content-Type-Options", "nosniff"},
                             {"X-Frame-Options", "DENY"},
                             {"Content-Security-Policy",
                              "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                              "connect-src 'self'; frame-ancestors 'none'; form-action 'none'; base-uri 'none'"}});
            return true;
        }
        responder.write(QHttpServerResponder::StatusCode::Forbidden);
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::Forbidden);
    }

private:
    const std::string& key_;  // the worker's, read on the same thread
};

}  // namespace

// Everything on the server thread: the listeners, the phones, the timers.
class QtPhoneServer::Worker final : public QObject {
public:
    Worker(QtPhoneServer& owner, const InputTarget& target) : owner_(owner), target_(target) {}
    ~Worker() override { delete http_; }  // before the key it reads goes

    // Listens; false (with owner's error set) when the port cannot be had.
    bool Listen(const QHostAddress& address, int port) {
        key_ = NewRandomKey();
        http_ = new PhoneHttpServer(key_);
        http_->setParent(this);
        webSockets_ = new QWebSocketServer(QStringLiteral("Wirbelix"), QWebSocketServer::NonSecureMode, this);
        connect(webSockets_, &QWebSocketServer::newConnection, this, [this] {
            while (webSockets_->hasPendingConnections())
                Accept(std::unique_ptr<QWebSocket>(webSockets_->nextPendingConnection()));
        });
        LocalTcpServer::Hooks hooks;
        hooks.classify = [this](std::span<const std::uint8_t> head) { return ClassifyPhoneRequestStart(head, key_); };
        hooks.toWebSockets = [this](QTcpSocket* socket) {
            transports_[{socket->peerAddress().toString(), socket->peerPort()}] = socket;
            webSockets_->handleConnection(socket);
        };
        hooks.isPhone = [this](const QHostAddress& peer, quint16 peerPort) {
            for (const auto& [id, phone] : phones_)
                if (phone.socket->peerPort() == peerPort && phone.socket->peerAddress() == peer) return true;
            return false;
        };
        tcp_ = new LocalTcpServer(http_, std::move(hooks));
        if (!tcp_->listen(address, static_cast<quint16>(port))) {
            std::lock_guard guard(owner_.lock_);
            owner_.state_ = {};
            owner_.state_.error = "Der Port " + std::to_string(port) +
                                  " kann nicht ge\xc3\xb6" "ffnet werden: " + tcp_->errorString().toStdString();
            return false;
        }
        http_->bind(tcp_);
        address_ = LocalNetworkAddress().toStdString();
        port_ = tcp_->serverPort();
        ping_ = new QTimer(this);
        connect(ping_, &QTimer::timeout, this, [this] { PingAll(); });
        ping_->start(kPhonePingMs);
        due_ = new QTimer(this);
        due_->setSingleShot(true);
        due_->setTimerType(Qt::PreciseTimer);
        connect(due_, &QTimer::timeout, this, [this] { RunDue(); });
        Publish();
        return true;
    }

    // Every phone goes; with stopping, nothing is published as running any more.
    void CloseAll() {
        while (!phones_.empty()) Close(phones_.begin()->first, QWebSocketProtocol::CloseCodeGoingAway);
        Publish();
    }

    // Every phone goes and nothing listens any more.
    void Shut() {
        CloseAll();
        ping_->stop();
        due_->stop();
        delete http_;  // before the key it reads goes
        http_ = nullptr;
        tcp_ = nullptr;
    }

    void RenewKey() {
        key_ = NewRandomKey();
        CloseAll();
    }

private:
    struct Phone {
        std::unique_ptr<QWebSocket> socket;
        PhoneSession session;
        std::uint32_t lastHeard;
        QPointer<QTcpSocket> transport;  // the connection under the WebSocket
    };

    // The connection a WebSocket was made on, no longer kept for it.
    QPointer<QTcpSocket> TakeTransport(QWebSocket& socket) {
        const auto found = transports_.find({socket.peerAddress().toString(), socket.peerPort()});
        if (found == transports_.end()) return {};
        QPointer<QTcpSocket> transport = found->second;
        transports_.erase(found);
        return transport;
    }

    // Deletes a WebSocket, then the connection under it.
    static void Discard(std::unique_ptr<QWebSocket> socket, QPointer<QTcpSocket> transport) {
        socket.release()->deleteLater();
        if (transport) transport->deleteLater();
    }

    void Accept(std::unique_ptr<QWebSocket> socket) {
        if (!socket) return;
        const bool allowed =
            IsLocalPeer(socket->peerAddress()) && ClassifyUrl(socket->requestUrl(), key_) == PhoneRequest::Socket;
        QPointer<QTcpSocket> transport = TakeTransport(*socket);
        if (!allowed || static_cast<int>(phones_.size()) >= kPhonesMax) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            Discard(std::move(socket), transport);
            return;
        }
        socket->setMaxAllowedIncomingFrameSize(kPhoneMessageMax);
        socket->setMaxAllowedIncomingMessageSize(kPhoneMessageMax);
        const int id = nextId_++;
        QWebSocket* ws = socket.get();
        const std::uint32_t now = GetTickCount();
        phones_.emplace(id, Phone{std::move(socket), PhoneSession(now), now, transport});
        connect(ws, &QWebSocket::textMessageReceived, this, [this, id](const QString& text) {
            const QByteArray bytes = text.toUtf8();
            Receive(id, {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
        });
        connect(ws, &QWebSocket::binaryMessageReceived, this,
                [this, id] { Close(id, QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
        connect(ws, &QWebSocket::disconnected, this, [this, id] { Close(id, QWebSocketProtocol::CloseCodeNormal); });
        SendPing(phones_.at(id), now);
        Publish();
    }

    void Receive(int id, std::span<const std::uint8_t> bytes) {
        const auto found = phones_.find(id);
        if (found == phones_.end()) return;
        Phone& phone = found->second;
        const std::uint32_t now = GetTickCount();
        phone.lastHeard = now;
        std::vector<RemoteAction> actions;
        const auto verdict = phone.session.Receive(bytes, now, actions);
        Perform(actions);
        if (verdict == PhoneSession::Verdict::Close) {
            Close(id, QWebSocketProtocol::CloseCodePolicyViolated);
            return;
        }
        if (bytes.size() > 0 && (bytes[0] == 'H' || bytes[0] == 'Q')) Publish();
        ScheduleDue();
    }

    // The phone goes: what it holds is let go now, the connection closed.
    void Close(int id, QWebSocketProtocol::CloseCode code) {
        const auto found = phones_.find(id);
        if (found == phones_.end()) return;
        Phone phone = std::move(found->second);
        phones_.erase(found);
        std::vector<RemoteAction> actions;
        phone.session.Drop(GetTickCount(), actions);
        Perform(actions);
        phone.socket->disconnect(this);
        if (phone.socket->state() == QAbstractSocket::ConnectedState) phone.socket->close(code);
        Discard(std::move(phone.socket), phone.transport);
        Publish();
        ScheduleDue();
    }

    void SendPing(Phone& phone, std::uint32_t now) {
        phone.socket->sendTextMessage(QString::fromStdString(phone.session.Ping(now)));
    }

    void PingAll() {
        const std::uint32_t now = GetTickCount();
        std::vector<int> silent;
        for (auto& [id, phone] : phones_) {
            if (now - phone.lastHeard > static_cast<std::uint32_t>(kPhoneSilentMs)) silent.push_back(id);
            else SendPing(phone, now);
        }
        for (const int id : silent) Close(id, QWebSocketProtocol::CloseCodeGoingAway);
    }

    void RunDue() {
        const std::uint32_t now = GetTickCount();
        std::vector<RemoteAction> actions;
        for (auto& [id, phone] : phones_) phone.session.Due(now, actions);
        Perform(actions);
        ScheduleDue();
    }

    void ScheduleDue() {
        if (!due_) return;
        const std::uint32_t now = GetTickCount();
        std::optional<std::uint32_t> next;
        for (auto& [id, phone] : phones_)
            if (const auto wait = phone.session.NextDue(now)) next = next ? std::min(*next, *wait) : *wait;
        if (next) due_->start(static_cast<int>(*next));
        else due_->stop();
    }

    void Perform(const std::vector<RemoteAction>& actions) {
        for (const RemoteAction& action : actions) target_.Perform(action);
    }

    void Publish() {
        PhoneServerState state;
        state.running = tcp_ && tcp_->isListening();
        state.address = address_;
        state.port = port_;
        state.key = key_;
        state.url = "http://" + address_ + ":" + std::to_string(port_) + "/" + key_;
        for (const auto& [id, phone] : phones_) {
            PhoneStatus status;
            if (phone.session.Greeted()) {
                status.name = phone.session.Name();
                status.role = phone.session.Role();
            }
            status.roundTripUs = phone.session.RoundTripUs();
            state.phones.push_back(std::move(status));
        }
        std::lock_guard guard(owner_.lock_);
        owner_.state_ = std::move(state);
    }

    QtPhoneServer& owner_;
    const InputTarget& target_;
    std::string key_;
    std::string address_;
    int port_ = 0;
    LocalTcpServer* tcp_ = nullptr;
    PhoneHttpServer* http_ = nullptr;
    QWebSocketServer* webSockets_ = nullptr;
    QTimer* ping_ = nullptr;
    QTimer* due_ = nullptr;
    std::map<int, Phone> phones_;
    // The connections handed to the WebSocket server, by peer address and port, until their
    // WebSocket is accepted.
    std::map<std::pair<QString, quint16>, QPointer<QTcpSocket>> transports_;
    int nextId_ = 1;
};

QtPhoneServer::QtPhoneServer(QHostAddress listenOn) : listenOn_(std::move(listenOn)) {}

QtPhoneServer::~QtPhoneServer() { Stop(); }

bool QtPhoneServer::Start(const InputTarget& target, int port) {
    Stop();
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("phones"));
    worker_ = new Worker(*this, target);
    worker_->moveToThread(thread_);
    // The worker and everything it made go on their own thread, when it ends.
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    bool listening = false;
    BlockingCall(worker_, [&] { listening = worker_->Listen(listenOn_, port); });
    if (!listening) EndThread();
    return listening;
}

void QtPhoneServer::Stop() {
    if (!thread_) return;
    BlockingCall(worker_, [this] { worker_->Shut(); });
    EndThread();
    std::lock_guard guard(lock_);
    const std::string error = state_.error;
    state_ = {};
    state_.error = error;
}

void QtPhoneServer::EndThread() {
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    worker_ = nullptr;
}

PhoneServerState QtPhoneServer::State() const {
    std::lock_guard guard(lock_);
    return state_;
}

void QtPhoneServer::DisconnectAll() {
    if (!worker_) return;
    BlockingCall(worker_, [this] { worker_->CloseAll(); });
}

void QtPhoneServer::NewKey() {
    if (!worker_) return;
    BlockingCall(worker_, [this] { worker_->RenewKey(); });
}

void UseQtPhoneServer() {
    static QtPhoneServer server;
    SetPhoneServer(&server);
}

}  // namespace wirbelix

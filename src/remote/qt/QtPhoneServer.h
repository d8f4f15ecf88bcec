// QtPhoneServer: the phone server (PhoneServer.h) on Qt's HTTP server and WebSockets, on a
// thread of its own with its own event loop, so the window thread never waits for a phone and
// the arrival of a phone's message is stamped without waiting for a frame to be drawn.
//
// What it serves and to whom: PhoneAccess.h. A TCP connection from outside the local networks
// is closed before anything is read; so is one beyond kPhoneSocketsMax open at once, and one
// that is not a phone's after kPhoneIdleMs. Each connection is sorted by its first line before
// anything reads it: "GET /<key>/ws HTTP/1.1" goes to Qt's WebSocket server (the handshake),
// everything else to Qt's HTTP server, which answers the page for "/<key>" (the built-in
// resource HTML "PHONE") and 403 with an empty body for anything else, WebSocket upgrades of
// other paths included. A ninth phone is closed (policy violation) before a message of it is
// read. Messages are limited to kPhoneMessageMax bytes by Qt's frame and message limits;
// binary messages and what the PhoneSession refuses close the connection.
//
// Every phone gets a ping every kPhonePingMs; one that has sent nothing for kPhoneSilentMs is
// taken as gone. A phone that goes lets go at once of what it holds (PhoneSession::Drop).
//
// Thread contract: as PhoneServer. Start and Stop, DisconnectAll and NewKey wait for the server
// thread to carry them out (it never waits for the outside world); State reads a copy under a
// small lock.
#pragma once

#include <QHostAddress>
#include <memory>
#include <mutex>

#include "remote/PhoneServer.h"

class QThread;

namespace wirbelix {

// How often each phone is pinged, ms.
inline constexpr int kPhonePingMs = 500;
// A phone silent this long is taken as gone, ms.
inline constexpr int kPhoneSilentMs = 3000;
// A connection that has not become a phone's is closed after this, ms.
inline constexpr int kPhoneIdleMs = 10000;
// The most TCP connections open at once (pages, phones, anything on the way).
inline constexpr int kPhoneSocketsMax = 32;

class QtPhoneServer final : public PhoneServer {
public:
    // listenOn: the interfaces to listen on (tests: the loopback address).
    explicit QtPhoneServer(QHostAddress listenOn = QHostAddress::Any);
    ~QtPhoneServer() override;
    QtPhoneServer(const QtPhoneServer&) = delete;
    QtPhoneServer& operator=(const QtPhoneServer&) = delete;

    bool Start(const InputTarget& target, int port) override;
    void Stop() override;
    PhoneServerState State() const override;
    void DisconnectAll() override;
    void NewKey() override;

    class Worker;

private:
    void EndThread();

    const QHostAddress listenOn_;
    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;  // lives on thread_
    mutable std::mutex lock_;
    PhoneServerState state_;    // under lock_; written by the worker
    std::string lastError_;     // window thread
};

// Makes the application's phone server and installs it (SetPhoneServer). Window thread.
void UseQtPhoneServer();

}  // namespace wirbelix

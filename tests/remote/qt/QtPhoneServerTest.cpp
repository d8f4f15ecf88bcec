// The phone server on the loopback interface against hostile and ordinary clients: raw TCP for
// the HTTP side, Qt's WebSocket client for the connection.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "remote/InputTarget.h"
#include "remote/PhoneAccess.h"
#include "remote/PhoneSession.h"
#include "remote/qt/QtPhoneServer.h"

namespace wirbelix {
namespace {

struct Event {
    char what;  // 'D', 'U' or 'C'
    int value;  // the player or the command
};

class QtPhoneServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start(target, 0));
        state = server.State();
        ASSERT_TRUE(state.running);
        ASSERT_EQ(state.key.size(), kPhoneKeyDigits);
    }
    void TearDown() override { server.Stop(); }

    std::vector<Event> Events() {
        std::lock_guard guard(lock);
        return events;
    }

    // The status line and body of a raw request sent to the server.
    std::string Request(const std::string& request) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(state.port));
        if (!socket.waitForConnected(5000)) return "no connection";
        socket.write(request.data(), static_cast<qint64>(request.size()));
        QByteArray reply;
        for (int k = 0; k < 100 && socket.state() == QAbstractSocket::ConnectedState; ++k) {
            socket.waitForReadyRead(50);
            reply += socket.readAll();
            if (reply.contains("\r\n\r\n") && (reply.startsWith("HTTP/1.1 403") || reply.contains("</html>"))) break;
        }
        reply += socket.readAll();
        return reply.toStdString();
    }
    static std::string Get(const std::string& path) {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }

    std::unique_ptr<QWebSocket> Connect(const std::string& path) {
        auto ws = std::make_unique<QWebSocket>();
        ws->open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(state.port) + path)));
        (void)QTest::qWaitFor([&] { return ws->state() != QAbstractSocket::ConnectingState &&
                                           ws->state() != QAbstractSocket::HostLookupState; }, 5000);
        return ws;
    }
    std::unique_ptr<QWebSocket> Phone(const char* hello = "H 0 Test") {
        auto ws = Connect("/" + state.key + "/ws");
        EXPECT_EQ(ws->state(), QAbstractSocket::ConnectedState);
        ws->sendTextMessage(QString::fromUtf8(hello));
        return ws;
    }
    // True when the server has closed ws within the bound.
    static bool Closed(QWebSocket& ws) {
        return QTest::qWaitFor([&] { return ws.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    bool PhonesAre(std::size_t count) {
        return QTest::qWaitFor([&] { return server.State().phones.size() == count; }, 5000);
    }

    std::mutex lock;
    std::vector<Event> events;
    InputTarget target{InputTarget::Game{
        [this](int player, std::uint32_t) { std::lock_guard g(lock); events.push_back({'D', player}); },
        [this](int player, std::uint32_t) { std::lock_guard g(lock); events.push_back({'U', player}); },
        [this](int command) { std::lock_guard g(lock); events.push_back({'C', command}); }}};
    QtPhoneServer server{QHostAddress::LocalHost};
    PhoneServerState state;
};

TEST_F(QtPhoneServerTest, ServesThePageOnlyWithTheKeyAndNothingElse) {
    const std::string page = Request(Get("/" + state.key));
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page.substr(0, 200);
    EXPECT_NE(page.find("Erster Spieler"), std::string::npos);
    EXPECT_NE(page.find("Content-Security-Policy"), std::string::npos);

    std::string wrong = state.key;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    const std::string refused[] = {
        Get("/"), Get("/" + wrong), Get("/" + state.key + "/"), Get("/" + state.key + "?x=1"),
        Get("/" + state.key + "/../../etc/passwd"), Get("/" + state.key + "/ws/x"), Get("/favicon.ico"),
        Get("/" + state.key.substr(0, 31)), Get("/" + state.key + "0"),
        "POST /" + state.key + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
    };
    for (const auto& request : refused) {
        const std::string reply = Request(request);
        EXPECT_EQ(reply.rfind("HTTP/1.1 403", 0), 0u) << request << " -> " << reply.substr(0, 80);
        EXPECT_EQ(reply.find("<html"), std::string::npos) << request;
    }
}

TEST_F(QtPhoneServerTest, AConnectionWithoutTheKeyIsClosedAtOnce) {
    std::string wrong = state.key;
    wrong[5] = wrong[5] == '0' ? '1' : '0';
    for (const std::string& path : std::vector<std::string>{"/ws", "/" + wrong + "/ws", "/" + state.key, "/" + state.key + "/ws?x"}) {
        auto ws = Connect(path);
        EXPECT_TRUE(Closed(*ws)) << path;
    }
    EXPECT_TRUE(server.State().phones.empty());
}

TEST_F(QtPhoneServerTest, APhonePressesAndReleasesAndIsListed) {
    auto ws = Phone("H 1 Zweites Handy");
    ASSERT_TRUE(PhonesAre(1));
    ws->sendTextMessage("D 1000000");
    ws->sendTextMessage("U 1800000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 2; }, 5000));
    EXPECT_EQ(Events()[0].what, 'D');
    EXPECT_EQ(Events()[0].value, 1);
    EXPECT_EQ(Events()[1].what, 'U');
    const auto phones = server.State().phones;
    EXPECT_EQ(phones[0].name, "Zweites Handy");
    EXPECT_EQ(phones[0].role, PhoneRole::SecondPlayer);
}

TEST_F(QtPhoneServerTest, BadMessagesCloseTheConnectionAndLetGoOfTheButton) {
    const struct {
        const char* name;
        std::function<void(QWebSocket&)> send;
    } cases[] = {
        {"oversized", [](QWebSocket& ws) { ws.sendTextMessage(QString(300, 'D')); }},
        {"malformed", [](QWebSocket& ws) { ws.sendTextMessage("D 12x"); }},
        {"binary", [](QWebSocket& ws) { ws.sendBinaryMessage(QByteArray("D 5")); }},
        {"a command from a player", [](QWebSocket& ws) { ws.sendTextMessage("C 2"); }},
        {"a flood", [](QWebSocket& ws) {
             for (int k = 0; k < 2 * kPhoneMessagesPerSecond; ++k) ws.sendTextMessage("Q 1 1 1");
         }},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard g(lock);
            events.clear();
        }
        auto ws = Phone();
        ws->sendTextMessage("D 1000000");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 1; }, 5000)) << c.name;
        c.send(*ws);
        EXPECT_TRUE(Closed(*ws)) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 2; }, 5000)) << c.name;
        EXPECT_EQ(Events()[1].what, 'U') << c.name;
        EXPECT_TRUE(PhonesAre(0)) << c.name;
    }
}

TEST_F(QtPhoneServerTest, ADroppedPhoneLetsGoAndTheOthersPlayOn) {
    auto first = Phone("H 0 Eins");
    auto second = Phone("H 1 Zwei");
    ASSERT_TRUE(PhonesAre(2));
    first->sendTextMessage("D 1000000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 1; }, 5000));
    first->abort();  // the phone's network is gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 2; }, 5000));
    EXPECT_EQ(Events()[1].what, 'U');
    EXPECT_EQ(Events()[1].value, 0);
    ASSERT_TRUE(PhonesAre(1));
    second->sendTextMessage("D 5000000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 3; }, 5000));
}

TEST_F(QtPhoneServerTest, AtMostEightPhonesAndAHundredConnectionsDoNotStopTheGame) {
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int k = 0; k < 100; ++k) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(state.port));
    }
    (void)QTest::qWaitFor([&] {
        int settled = 0;
        for (auto& s : crowd) settled += s->state() == QAbstractSocket::ConnectedState ||
                                         s->state() == QAbstractSocket::UnconnectedState;
        return settled == 100;
    }, 5000);
    // The server closes what is beyond its limit.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        int open = 0;
        for (auto& s : crowd) open += s->state() == QAbstractSocket::ConnectedState;
        return open <= kPhoneSocketsMax;
    }, 5000));
    crowd.clear();
    // Once the server has seen them go, it serves again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Request(Get("/" + state.key)).rfind("HTTP/1.1 200", 0) == 0; }, 5000));

    std::vector<std::unique_ptr<QWebSocket>> phones;
    for (int k = 0; k < kPhonesMax; ++k) phones.push_back(Phone());
    ASSERT_TRUE(PhonesAre(kPhonesMax));
    auto ninth = Connect("/" + state.key + "/ws");
    EXPECT_TRUE(Closed(*ninth));
    EXPECT_EQ(server.State().phones.size(), static_cast<std::size_t>(kPhonesMax));
    phones[3]->sendTextMessage("D 1000000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events().size() == 1; }, 5000));
}

TEST_F(QtPhoneServerTest, PhonesThatComeAndGoLeaveNoConnectionBehind) {
    // More than the server's limit of connections, one after the other.
    for (int k = 0; k < kPhoneSocketsMax + 8; ++k) {
        auto ws = Phone();
        ASSERT_TRUE(PhonesAre(1)) << k;
        if (k % 2) ws->close();
        else ws->abort();
        ASSERT_TRUE(PhonesAre(0)) << k;
    }
    EXPECT_EQ(Request(Get("/" + state.key)).rfind("HTTP/1.1 200", 0), 0u);
    auto last = Phone();
    EXPECT_TRUE(PhonesAre(1));
}

TEST_F(QtPhoneServerTest, ANewKeyShutsOutTheOldOnesAndDisconnectAllClosesEveryPhone) {
    auto ws = Phone();
    ASSERT_TRUE(PhonesAre(1));
    const std::string oldKey = state.key;
    server.NewKey();
    state = server.State();
    EXPECT_NE(state.key, oldKey);
    EXPECT_TRUE(Closed(*ws));
    EXPECT_EQ(Request(Get("/" + oldKey)).rfind("HTTP/1.1 403", 0), 0u);
    EXPECT_EQ(Request(Get("/" + state.key)).rfind("HTTP/1.1 200", 0), 0u);

    auto again = Phone();
    ASSERT_TRUE(PhonesAre(1));
    server.DisconnectAll();
    EXPECT_TRUE(Closed(*again));
    EXPECT_TRUE(server.State().phones.empty());
}

TEST_F(QtPhoneServerTest, ThePhoneAnswersPingsAndGetsARoundTrip) {
    auto ws = Phone();
    QObject::connect(ws.get(), &QWebSocket::textMessageReceived, ws.get(), [&](const QString& ping) {
        ws->sendTextMessage("Q " + ping.mid(2) + " 5000 5000");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto phones = server.State().phones;
        return !phones.empty() && phones[0].roundTripUs.has_value();
    }, 5000));
}

}  // namespace
}  // namespace wirbelix

// The frame's door on a real session bus: the object a copy registers, every method called
// through the bus with good and hostile arguments, and a copy without a bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QTest>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>

#include "audio/SoundWords.h"
#include "game/GameView.h"
#include "game/qt/QtGameView.h"
#include "game/qt/QtWindowSystem.h"
#include "platform/TickCount.h"
#include "shell/FrameMessages.h"
#include "shell/SettingsFixture.h"
#include "shell/WirbelixDoc.h"
#include "shell/qt/CMainFrame.h"
#include "shell/qt/ControlBus.h"
#include "shell/qt/PlayedSpin.h"
#include "shell/qt/PrivateSessionBus.h"
#include "spin/SpinResult.h"

namespace wirbelix {
namespace {

QByteArray Utf16(std::u16string_view s) {
    return QByteArray(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size() * 2));
}

class ControlBusFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_FALSE(test::PrivateSessionBus::Address().empty()) << "dbus-daemon could not be started";
        ws_ = std::make_unique<QtWindowSystem>();
        frame_ = std::make_unique<CMainFrame>(*ws_);
        ASSERT_TRUE(document_.OnNewDocument(true));
        frame_->ShowAtStart();
        bus_ = std::make_unique<ControlBus>(*frame_, document_, QDBusConnection::sessionBus());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus_->registered(); }, 30000)) << "the bus gives the name";
    }
    void TearDown() override {
        bus_.reset();
        frame_.reset();
        ws_.reset();
        SettingsFixture::TearDown();
    }

    // Calls a method of the copy through the bus from a connection of its own, letting this
    // (the copy's) thread handle the call meanwhile.
    QDBusMessage Call(const char* method, const QVariantList& args) {
        static QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test-client");
        QDBusMessage call = QDBusMessage::createMethodCall(bus_->busName(), kBusObjectPath, kBusInterface, method);
        call.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(call, 20000);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pending.isFinished() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return pending.reply();
    }
    static uint U(const QDBusMessage& reply, int i = 0) {
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(i).toUInt();
    }

    std::unique_ptr<QtWindowSystem> ws_;
    std::unique_ptr<CMainFrame> frame_;
    CWirbelixDoc document_;
    std::unique_ptr<ControlBus> bus_;
};

TEST_F(ControlBusFixture, AnswersTheQueryFrameControlAndCopyDataThroughTheBus) {
    EXPECT_EQ(bus_->busName(), "io.github.wirbelix.Wirbelix.p" + QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(U(Call("InstanceQuery", {0x12345678u})), 0x12345678u);
    EXPECT_EQ(U(Call("InstanceQuery", {0x12345677u})), 0u);
    EXPECT_EQ(U(Call("FrameControl", {3u, QString()})), 0u);

    // The UTF-16 "abc" with its terminator, 8 bytes, becomes the peer text.
    const QDBusMessage copied = Call("CopyData", {0x27F58002u, 8u, Utf16(std::u16string_view(u"abc\0", 4))});
    ASSERT_EQ(copied.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(copied.arguments().value(0).toBool());
    EXPECT_EQ(bus_->peerText(), "abc");
    const QDBusMessage peer = Call("FrameControl", {kFrameControlPeerText, QString()});
    EXPECT_EQ(U(peer), 1u);
    EXPECT_EQ(peer.arguments().value(1).toString(), "abc");

    // Its own document path, written otherwise, compares equal.
    const QByteArray path = QByteArray::fromStdString(document_.GetPathName()).toUpper().replace('/', '\\');
    EXPECT_TRUE(Call("CopyData", {kCopyDataCompareDocument, uint(path.size()), path}).arguments().value(0).toBool());

    // Frame control 2 to itself: the path arrives as peer text; to a name that is no copy: 0.
    EXPECT_EQ(U(Call("FrameControl", {kFrameControlSendPeerText, bus_->busName()})), 1u);
    EXPECT_EQ(bus_->peerText(), document_.GetPathName());
    EXPECT_EQ(U(Call("FrameControl", {kFrameControlSendPeerText, QString("org.freedesktop.DBus")})), 0u);
    EXPECT_EQ(U(Call("FrameControl", {kFrameControlSendPeerText, QString("io.github.wirbelix.Wirbelix.p1")})), 0u);
}

TEST_F(ControlBusFixture, APeerTextWithUmlautsComesBackUnchangedFromUtf16AndUtf8) {
    const std::u16string text = u"Jürgen grüßt: Äpfel, Öl, Übermaß";
    const QByteArray utf8 = QString::fromStdU16String(text).toUtf8();
    struct Case {
        const char* what;
        uint code;
        QByteArray bytes;  // with the terminating zero
    };
    const Case cases[] = {
        {"UTF-16", kCopyDataPeerText | kCopyDataWideText, Utf16(std::u16string(text) + u'\0')},
        {"UTF-8", kCopyDataPeerText, utf8 + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call("CopyData", {kCopyDataPeerText, 2u, QByteArray("x\0", 2)});  // another text first
        const QDBusMessage copied = Call("CopyData", {c.code, uint(c.bytes.size()), c.bytes});
        ASSERT_EQ(copied.type(), QDBusMessage::ReplyMessage) << copied.errorMessage().toStdString();
        EXPECT_TRUE(copied.arguments().value(0).toBool());
        EXPECT_EQ(bus_->peerText(), utf8.toStdString());
        const QDBusMessage peer = Call("FrameControl", {kFrameControlPeerText, QString()});
        EXPECT_EQ(U(peer), 1u);
        EXPECT_EQ(peer.arguments().value(1).toString().toStdU16String(), text);
    }
}

// The methods of the interface as "Name(in types)(out types)", read from introspection XML.
QStringList InterfaceMethods(const QString& xml) {
    QStringList methods;
    QXmlStreamReader reader(xml);
    bool inInterface = false;
    QString name, in, out;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView tag = reader.name();
        if (reader.isStartElement() && tag == u"interface") inInterface = reader.attributes().value("name") == QLatin1String(kBusInterface);
        if (!inInterface) continue;
        if (reader.isStartElement() && tag == u"method") {
            name = reader.attributes().value("name").toString();
            in.clear();
            out.clear();
        } else if (reader.isStartElement() && tag == u"arg") {
            (reader.attributes().value("direction") == u"out" ? out : in) += reader.attributes().value("type");
        } else if (reader.isEndElement() && tag == u"method") {
            methods << name + "(" + in + ")(" + out + ")";
        } else if (reader.isEndElement() && tag == u"interface") {
            inInterface = false;
        }
    }
    if (reader.hasError()) ADD_FAILURE() << "bad XML: " << reader.errorString().toStdString();
    methods.sort();
    return methods;
}

TEST_F(ControlBusFixture, TheInterfaceFileDescribesWhatTheObjectExports) {
    QFile file(WIRBELIX_TEST_DATA "/../../resources/dbus/io.github.wirbelix.Wirbelix.Frame.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList described = InterfaceMethods(QString::fromUtf8(file.readAll()));
    QDBusMessage call = QDBusMessage::createMethodCall(bus_->busName(), kBusObjectPath,
                                                       "org.freedesktop.DBus.Introspectable", "Introspect");
    static QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "introspection");
    QDBusPendingCall pending = client.asyncCall(call, 20000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 30000));
    const QStringList exported = InterfaceMethods(pending.reply().arguments().value(0).toString());
    EXPECT_EQ(described.size(), 5);
    EXPECT_EQ(exported, described);
}

TEST_F(ControlBusFixture, SetsAStatusPaneAndRefusesBadPanesAndTexts) {
    EXPECT_EQ(U(Call("SetStatusText", {0, QByteArray("Runde 3 – Würfel")})), 0u);
    EXPECT_EQ(frame_->statusPaneText(0), QString::fromUtf8("Runde 3 – Würfel"));
    EXPECT_EQ(frame_->statusMessage(), QString::fromUtf8("Runde 3 – Würfel")) << "shown in the message pane";
    EXPECT_EQ(U(Call("SetStatusText", {3, QByteArray("RF\0trailing", 11)})), 0u);
    EXPECT_EQ(frame_->statusPaneText(3), "RF");

    struct Bad {
        int pane;
        QByteArray text;
    };
    const Bad bad[] = {
        {-1, "x"}, {4, "x"}, {INT_MAX, "x"}, {INT_MIN, "x"},
        {0, "\xFF\xFE"}, {0, "\xC3"}, {0, QByteArray(int(kNarrowTextMaxBytes) + 1, 'y')},
    };
    for (const Bad& b : bad) {
        const QDBusMessage reply = Call("SetStatusText", {b.pane, b.text});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << b.pane;
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    }
    EXPECT_EQ(frame_->statusPaneText(0), QString::fromUtf8("Runde 3 – Würfel")) << "refused texts change nothing";
}

TEST_F(ControlBusFixture, HostileCallsAreAnsweredWithoutACrash) {
    const QByteArray huge(4 << 20, '\x7F');
    struct Case {
        const char* what;
        uint code;
        uint count;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", kCopyDataPeerText, 0, {}},
        {"count without data", kCopyDataPeerText | kCopyDataWideText, 0xFFFFFFFF, {}},
        {"huge narrow", kCopyDataPeerText, 0xFFFFFFFF, huge},
        {"huge wide", kCopyDataCompareDocument | kCopyDataWideText, 0xFFFFFFFF, huge},
        {"odd wide", kCopyDataPeerText | kCopyDataWideText, 3, QByteArray("a\0b", 3)},
        {"lone surrogate", kCopyDataPeerText | kCopyDataWideText, 2, QByteArray("\x00\xD8", 2)},
        {"invalid UTF-8", kCopyDataOpenDocument, 4, QByteArray("\xC0\x80\xFF\0", 4)},
        {"unknown code", 0xFFFFFFFF, 4, QByteArray("abc\0", 4)},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = Call("CopyData", {c.code, c.count, c.data});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.what;
    }
    // Arguments of the wrong types never reach the frame.
    EXPECT_EQ(Call("CopyData", {QString("abc")}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(Call("SetStatusText", {QString("0"), QString("abc")}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(Call("FrameControl", {0u}).type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(frame_->isVisible()) << "no call above may end the program";
    EXPECT_EQ(U(Call("InstanceQuery", {0x12345678u})), 0x12345678u) << "still answering";
}

TEST_F(ControlBusFixture, FrameControlZeroClosesTheFrameAsTheMenuDoes) {
    EXPECT_EQ(U(Call("FrameControl", {kFrameControlQuit, QString()})), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame_->isVisible(); }, 10000));
    EXPECT_EQ(frame_->gameView(), nullptr) << "the view went as at every close";
    // Afterwards the copy has no document: comparisons fail, nothing is posted twice.
    const QByteArray path = QByteArray::fromStdString(document_.GetPathName());
    EXPECT_FALSE(Call("CopyData", {kCopyDataCompareDocument, uint(path.size()), path}).arguments().value(0).toBool());
}

// A peer that owns a copy's name and takes every call without answering, until told to.
class HoldingPeer : public QDBusVirtualObject {
public:
    static constexpr char kName[] = "io.github.wirbelix.Wirbelix.p999999999";
    HoldingPeer() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "holding-peer")) {
        connection_.registerVirtualObject(kBusObjectPath, this);
        owns_ = connection_.registerService(kName);
    }
    ~HoldingPeer() override { Leave(); }
    bool owns() const { return owns_; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        held_.push_back(message);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    std::size_t held() const { return held_.size(); }
    void Answer(bool value) { connection_.send(held_.back().createReply(QVariantList{value})); }
    // Leaves the bus with its calls unanswered; the bus tells their callers.
    void Leave() {
        if (!connection_.isConnected()) return;
        connection_.unregisterObject(kBusObjectPath);
        QDBusConnection::disconnectFromBus("holding-peer");
        connection_ = QDBusConnection(QString());
    }

private:
    QDBusConnection connection_;
    bool owns_ = false;
    std::vector<QDBusMessage> held_;
};

TEST_F(ControlBusFixture, APeerThatHoldsItsAnswerHoldsNeitherTheWindowNorOtherCallers) {
    HoldingPeer peer;
    ASSERT_TRUE(peer.owns());
    static QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "peer-caller");
    auto sendPath = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(bus_->busName(), kBusObjectPath, kBusInterface, "FrameControl");
        call << kFrameControlSendPeerText << QString(HoldingPeer::kName);
        return client.asyncCall(call, 20000);
    };

    // While the peer holds the path, the copy goes on: it answers another caller, and the
    // window's events run. Only then does the peer answer, and its answer reaches the caller.
    QDBusPendingCall sent = sendPath();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.held() == 1; }, 30000));
    bool windowRan = false;
    QMetaObject::invokeMethod(frame_.get(), [&] { windowRan = true; }, Qt::QueuedConnection);
    EXPECT_EQ(U(Call("InstanceQuery", {0x12345678u})), 0x12345678u);
    EXPECT_TRUE(windowRan);
    EXPECT_FALSE(sent.isFinished()) << "the answer came before the peer's";
    peer.Answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.isFinished(); }, 30000));
    EXPECT_EQ(U(sent.reply()), 1u);

    // A peer that goes without answering: the caller gets 0.
    QDBusPendingCall lost = sendPath();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.held() == 2; }, 30000));
    peer.Leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.isFinished(); }, 30000));
    EXPECT_EQ(U(lost.reply()), 0u);
}

TEST_F(ControlBusFixture, ACallTooLargeForAnyTextLeavesTheDoorOpen) {
    // Larger than the bus library's default allowance for messages received and not yet
    // handled (63 MiB): once over it, the connection used to stop reading for good.
    const QByteArray huge((63 << 20) + 4096, 'x');
    static QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "huge-caller");
    QDBusMessage call = QDBusMessage::createMethodCall(bus_->busName(), kBusObjectPath, kBusInterface, "CopyData");
    call << kCopyDataPeerText << uint(huge.size()) << huge;
    QDBusPendingCall pending = client.asyncCall(call, 60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 90000));
    EXPECT_FALSE(pending.reply().arguments().value(0).toBool()) << "refused: no text is that long";

    // The copy still hears and answers.
    const QDBusMessage copied = Call("CopyData", {kCopyDataPeerText, 4u, QByteArray("abc\0", 4)});
    EXPECT_TRUE(copied.arguments().value(0).toBool()) << copied.errorMessage().toStdString();
    EXPECT_EQ(bus_->peerText(), "abc");
}

// Runs a bus tool of the system (dbus-send, gdbus) on the tests' bus; its exit status.
int RunTool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, args);
    if (!tool.waitForFinished(30000)) return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// The last result is there to ask for once a spin has come to rest, and each rest is sent as a
// signal, which a real listener on the bus (dbus-monitor) receives.
TEST_F(ControlBusFixture, TellsTheLastResultAndSignalsEachRest) {
    const QDBusMessage none = Call("LastResult", {});
    ASSERT_EQ(none.type(), QDBusMessage::ReplyMessage) << none.errorMessage().toStdString();
    ASSERT_EQ(none.arguments().size(), 8);
    EXPECT_FALSE(none.arguments().value(0).toBool()) << "no result before the first rest";

    QProcess monitor;
    monitor.start("dbus-monitor", {"--address", QString::fromStdString(test::PrivateSessionBus::Address()),
                                   "type='signal',interface='" + QString(kBusInterface) + "',member='SpinRested'"});
    ASSERT_TRUE(monitor.waitForStarted());
    QByteArray heard;
    // dbus-monitor says it is listening (its own NameAcquired) once its rule is in place.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        heard += monitor.readAllStandardOutput();
        return heard.contains("NameAcquired");
    }, 20000));

    ManualTickClock clock(7000000);
    ScopedTickClock use(clock);
    ASSERT_TRUE(test::PlayOneSpin(*frame_->gameView(), clock, 800));
    const uint section = static_cast<uint>(SectionAt(frame_->gameView()->view().m_Engine.Angle(), 6));

    const QDBusMessage last = Call("LastResult", {});
    ASSERT_EQ(last.arguments().size(), 8);
    EXPECT_TRUE(last.arguments().value(0).toBool());
    EXPECT_EQ(last.arguments().value(1).toUInt(), 0u);
    EXPECT_FALSE(last.arguments().value(2).toBool());
    EXPECT_EQ(last.arguments().value(3).toUInt(), section);
    EXPECT_EQ(last.arguments().value(4).toUInt(), 6u);
    EXPECT_EQ(last.arguments().value(5).toUInt(), 800u);
    EXPECT_DOUBLE_EQ(last.arguments().value(6).toDouble(), 0.4);
    EXPECT_GT(last.arguments().value(7).toLongLong(), 1700000000000LL) << "ms since 1970";

    // The program's own client says it as the status bar does (this process answers meanwhile).
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(test::PrivateSessionBus::Address()));
    client.setProcessEnvironment(env);
    client.start(WIRBELIX_BINARY_DIR "/wirbelix", {"--result", bus_->busName()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()), QString("Erster Spieler: %1\n").arg(section));

    EXPECT_TRUE(QTest::qWaitFor([&] {
        heard += monitor.readAllStandardOutput();
        return heard.contains("member=SpinRested");
    }, 20000)) << heard.toStdString();
    const QByteArray signal = heard.mid(heard.indexOf("member=SpinRested"));
    EXPECT_TRUE(signal.contains("uint32 " + QByteArray::number(section))) << signal.toStdString();
    EXPECT_TRUE(signal.contains("double 0.4")) << signal.toStdString();
    monitor.kill();
    monitor.waitForFinished();
}

TEST_F(ControlBusFixture, SignalsAndCallsWithoutAReplyActAsCalls) {
    const QString path = kBusObjectPath, iface = QString(kBusInterface) + ".";
    const QString dest = "--dest=" + bus_->busName();
    const QString unique = QDBusConnection::sessionBus().baseService();
    struct Case {
        const char* what;
        QString program;
        QStringList args;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"dbus-send's signal SetStatusText", "dbus-send",
         {"--session", dest, path, iface + "SetStatusText", "int32:0", "array:byte:0x52,0x37,0x00"},
         [&] { return frame_->statusPaneText(0) == "R7"; }},
        {"dbus-send's signal CopyData", "dbus-send",
         {"--session", dest, path, iface + "CopyData", "uint32:0x27F50002", "uint32:3", "array:byte:0x41,0x42,0x00"},
         [&] { return bus_->peerText() == "AB"; }},
        {"a call without a reply expected", "dbus-send",
         {"--session", "--type=method_call", dest, path, iface + "CopyData", "uint32:0x27F50002", "uint32:3",
          "array:byte:0x43,0x44,0x00"},
         [&] { return bus_->peerText() == "CD"; }},
        {"gdbus's signal CopyData", "gdbus",
         {"emit", "--session", "--dest", unique, "--object-path", path, "--signal", iface + "CopyData",
          "uint32 670367746", "uint32 3", "b'EF'"},
         [&] { return bus_->peerText() == "EF"; }},
        {"dbus-send's signal FrameControl 2 to itself", "dbus-send",
         {"--session", dest, path, iface + "FrameControl", "uint32:2", "string:" + bus_->busName()},
         [&] { return bus_->peerText() == document_.GetPathName(); }},
        {"dbus-send's signal FrameControl 0", "dbus-send",
         {"--session", dest, path, iface + "FrameControl", "uint32:0", "string:"},
         [&] { return !frame_->isVisible(); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunTool(c.program, c.args), 0) << c.what;
        EXPECT_TRUE(QTest::qWaitFor(c.done, 30000)) << c.what;
    }
}

using ControlBusWithoutBus = SettingsFixture;

TEST_F(ControlBusWithoutBus, TheGameGoesOnSilently) {
    QtWindowSystem ws;
    CMainFrame frame(ws);
    CWirbelixDoc document;
    QDBusConnection none = QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "no-bus");
    ASSERT_FALSE(none.isConnected());
    ControlBus bus(frame, document, none);
    EXPECT_FALSE(bus.registered());
    QString text;
    EXPECT_EQ(bus.FrameControl(3, {}, text), 0u);
}

}  // namespace
}  // namespace wirbelix

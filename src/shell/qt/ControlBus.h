// ControlBus: the running copy's door for other programs on the D-Bus session bus. Each copy
// owns the well-known name "io.github.wirbelix.Wirbelix.p<process id>" and exports one object,
// /io/github/wirbelix/Wirbelix, with the interface "io.github.wirbelix.Wirbelix.Frame"
// (resources/dbus/io.github.wirbelix.Wirbelix.Frame.xml describes it for other programs):
//
//   InstanceQuery(u value) -> u           0x12345678 for 0x12345678, else 0
//   FrameControl(u what, s peer) -> (u result, s text)
//                                         0: ends the program as "&Beenden" (result 1);
//                                         2: sends the document path as peer text to the copy
//                                            named peer (result: its answer, 0 when unreachable,
//                                            when it does not answer within 5 s, or when
//                                            already 16 such calls wait for their peers; to a
//                                            caller that waits for no answer the path is sent
//                                            without waiting for the peer);
//                                         4: text = the peer text last received (result 1);
//                                         other: result 0
//   CopyData(u code, u byteCount, ay data) -> b
//                                         the copy-data codes of FrameMessages.h; the stated
//                                         byte count never reaches past the sent array
//   SetStatusText(i pane, ay text) -> u   pane 0 the message pane, 1 to 3 the lock indicators;
//                                         the text UTF-8, ending at a zero byte or the array's
//                                         end; result 0. A bad pane or text is answered with the
//                                         error org.freedesktop.DBus.Error.InvalidArgs.
//   LastResult() -> (b known, u player, b fromStart, u section, u sections, u holdMs,
//                    d strength, x time)  the last spin's result (player 0 or 1; the Start
//                                         command's spins are player 0 with fromStart; time in
//                                         ms since 1970); known false and zeros before one.
//
// The signal SpinRested(u player, b fromStart, u section, u sections, u holdMs, d strength,
// x time) is sent when a spin comes to rest, with LastResult's values.
//
// A signal of this interface with the name and arguments of FrameControl, CopyData or
// SetStatusText, sent to the object's path (what "dbus-send" sends without --print-reply),
// acts as the call does, with nobody to answer; so does a call without a reply expected.
//
// Only the user's own session bus reaches the object; that is the bus's own policy. Nothing
// received is used as a format or a path to open; texts are checked by FrameMessages.
// Without a session bus nothing is registered and the game goes on silently.
//
// Nothing here waits for the bus or for another program: the name is asked for and given up
// without waiting for the bus's answer, and a call to a peer (FrameControl 2) is answered
// once the peer has answered or its time is up, while the window goes on.
//
// Thread contract: window thread only. The bus delivers calls there, between events.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <string>

namespace wirbelix {

class CMainFrame;
class CWirbelixDoc;

inline constexpr char kBusNamePrefix[] = "io.github.wirbelix.Wirbelix.p";
inline constexpr char kBusObjectPath[] = "/io/github/wirbelix/Wirbelix";
inline constexpr char kBusInterface[] = "io.github.wirbelix.Wirbelix.Frame";

// The bus name of the copy with this process id.
QString BusNameOfProcess(qint64 pid);
// True for a name of the form kBusNamePrefix followed by 1 to 10 digits.
bool IsCopyBusName(const QString& name);

class ControlBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.wirbelix.Wirbelix.Frame")

public:
    // Exports the object on connection and asks the bus for this process's name; silently
    // nothing when the connection is not connected, and no name when it is taken.
    ControlBus(CMainFrame& frame, const CWirbelixDoc& document, QDBusConnection connection,
               QObject* parent = nullptr);
    // Gives the name up (without waiting for the bus) and withdraws the object.
    ~ControlBus() override;

    // True once the bus has given this copy its name.
    bool registered() const { return registered_; }
    const QString& busName() const { return name_; }
    const std::string& peerText() const { return peerText_; }

    // The frame is going: from now on every message is answered as by a copy without window
    // and document. The name stays registered until this object goes, so that a client waiting
    // for it to vanish sees the program's whole shut-down done.
    void DetachFrame() { frame_ = nullptr; }

public Q_SLOTS:
    Q_SCRIPTABLE uint InstanceQuery(uint value);
    Q_SCRIPTABLE uint FrameControl(uint what, const QString& peer, QString& text);
    Q_SCRIPTABLE bool CopyData(uint code, uint byteCount, const QByteArray& data);
    Q_SCRIPTABLE uint SetStatusText(int pane, const QByteArray& text);
    Q_SCRIPTABLE bool LastResult(uint& player, bool& fromStart, uint& section, uint& sections, uint& holdMs,
                                 double& strength, qlonglong& time);

Q_SIGNALS:
    Q_SCRIPTABLE void SpinRested(uint player, bool fromStart, uint section, uint sections, uint holdMs,
                                 double strength, qlonglong time);

private Q_SLOTS:
    // The signal forms of the calls (not exported as methods).
    void OnFrameControlSignal(uint what, const QString& peer);
    void OnCopyDataSignal(uint code, uint byteCount, const QByteArray& data);
    void OnSetStatusTextSignal(int pane, const QByteArray& text);

private:
    bool CopyDataLocal(uint code, uint byteCount, const QByteArray& data);
    uint SendPeerText(const QString& peer);

    CMainFrame* frame_;
    const CWirbelixDoc& document_;
    QDBusConnection connection_;
    QString name_;
    bool exported_ = false;
    bool registered_ = false;
    int pendingPeerCalls_ = 0;
    std::string peerText_;
};

}  // namespace wirbelix

// The probe of the session bus against a real bus daemon, a socket that never answers and
// addresses that lead nowhere.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "shell/SessionBusProbe.h"
#include "shell/SilentSocket.h"
#include "shell/qt/PrivateSessionBus.h"

namespace wirbelix {
namespace {

// A limit no working bus comes near, short enough for the silent cases to end soon.
constexpr int kLimit_ms = 500;

TEST(SessionBusProbe, TellsALiveBusFromASilentOneAndFromNone) {
    const std::string live = test::PrivateSessionBus::Address();
    ASSERT_FALSE(live.empty()) << "dbus-daemon could not be started";
    test::SilentSocket silent;
    ASSERT_FALSE(silent.address().empty());
    const std::string nowhere = "unix:path=/nonexistent/wirbelix/bus";

    struct Case {
        std::string addresses;
        SessionBusAnswer expected;
    };
    const Case cases[] = {
        {live, SessionBusAnswer::Answers},
        {silent.address(), SessionBusAnswer::Silent},
        {nowhere, SessionBusAnswer::Unreachable},
        // The first address that takes the connection is the one asked.
        {nowhere + ";" + silent.address(), SessionBusAnswer::Silent},
        {nowhere + ";" + live + ";" + silent.address(), SessionBusAnswer::Answers},
        // Escaped characters of the path are decoded: "%2f" is '/'.
        {"unix:path=" + silent.path().substr(0, 1) + "%2f" + silent.path().substr(1) + ",guid=0123", SessionBusAnswer::Silent},
        {"unix:abstract=wirbelix-no-such-abstract-socket", SessionBusAnswer::Unreachable},
        {"tcp:host=localhost,port=1", SessionBusAnswer::NotProbed},
        {nowhere + ";tcp:host=localhost,port=1", SessionBusAnswer::NotProbed},
        {"unix:guid=0123", SessionBusAnswer::NotProbed},
        {"", SessionBusAnswer::NotProbed},
        {"garbage", SessionBusAnswer::NotProbed},
    };
    for (const Case& c : cases) EXPECT_EQ(ProbeSessionBus(c.addresses, kLimit_ms), c.expected) << c.addresses;
}

TEST(SessionBusProbe, ReadsAddressValues) {
    EXPECT_EQ(BusAddressValue("unix:path=/run/user/1000/bus", "path"), "/run/user/1000/bus");
    EXPECT_EQ(BusAddressValue("unix:guid=ab,path=/tmp/a%20b%2C", "path"), "/tmp/a b,");
    EXPECT_EQ(BusAddressValue("unix:abstract=/tmp/dbus-x,guid=ab", "abstract"), "/tmp/dbus-x");
    EXPECT_EQ(BusAddressValue("unix:path=/tmp/x%2", "path"), "") << "a cut escape";
    EXPECT_EQ(BusAddressValue("unix:path=/tmp/x%zz", "path"), "") << "not hexadecimal";
    EXPECT_EQ(BusAddressValue("unix:pathx=/tmp/x", "path"), "");
    EXPECT_EQ(BusAddressValue("path=/tmp/x", "path"), "") << "no transport";
}

TEST(SessionBusProbe, ASilentBusIsReplacedByAnEmptyAddress) {
    test::SilentSocket silent;
    ASSERT_FALSE(silent.address().empty());
    const std::string saved = test::PrivateSessionBus::Address();
    setenv("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str(), 1);
    EXPECT_TRUE(TurnAwayFromSilentSessionBus(kLimit_ms));
    EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "");

    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    EXPECT_FALSE(TurnAwayFromSilentSessionBus(kLimit_ms)) << "a live bus stays";
    EXPECT_EQ(getenv("DBUS_SESSION_BUS_ADDRESS"), saved);
}

}  // namespace
}  // namespace wirbelix

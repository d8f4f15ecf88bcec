// SessionBusProbe: does the session bus answer at all? The bus library that the toolkit uses
// connects with a blocking handshake and waits for the bus's reply without a useful limit; a
// socket that accepts the connection and then says nothing (a stopped or wedged daemon, a
// stale address) would hold the program's start, and with it every signal, indefinitely. So
// before anything else touches the bus, the program opens one connection of its own, sends
// the first line of the bus's authentication and waits a bounded time for any answer.
//
// Only Unix-socket addresses ("unix:path=", "unix:abstract=") are probed: they are what a
// session bus uses on Linux. Other transports are left to the bus library. Of several
// addresses (separated by ';') the first that accepts a connection is the one asked, as the
// bus library would choose it.
//
// Thread contract: any thread; blocks for at most the given time. TurnAwayFromSilentSessionBus
// changes the environment and so belongs at the start of main, before any other thread runs.
#pragma once

#include <string>
#include <string_view>

namespace wirbelix {

// How long a bus may take to answer the first line of its handshake. A working bus answers
// within milliseconds; the limit is what a user may wait for the window when it does not.
inline constexpr int kSessionBusProbeTimeout_ms = 2000;

enum class SessionBusAnswer {
    Answers,      // the bus answered (or closed the connection): talking to it cannot hang
    Silent,       // it accepted (or left the connection pending) and said nothing in time
    Unreachable,  // no address could be connected to: the bus library fails at once too
    NotProbed,    // no address of a kind this probe knows; the bus library decides
};

// Asks the bus at addresses (the form of DBUS_SESSION_BUS_ADDRESS) within timeout_ms.
SessionBusAnswer ProbeSessionBus(std::string_view addresses, int timeout_ms);

// The value of one key of a bus address entry such as "unix:path=/run/user/1000/bus,guid=…",
// with its %-escapes decoded; empty when the entry has no such key or a bad escape.
std::string BusAddressValue(std::string_view entry, std::string_view key);

// When DBUS_SESSION_BUS_ADDRESS names a silent bus, replaces it by an empty address, so that
// every later attempt to connect (the program's own and the toolkit's) fails at once and the
// program goes on without the bus. True when it did (the caller tells the user).
bool TurnAwayFromSilentSessionBus(int timeout_ms = kSessionBusProbeTimeout_ms);

}  // namespace wirbelix

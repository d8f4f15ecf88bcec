// PhoneServer: where phones come from. The application installs one (QtPhoneServer: Qt's
// HTTP server and WebSockets on a thread of its own); tests install theirs or none. The game
// view's phone input (PhoneInput, one of its input sources) starts the installed server when
// the phones are switched on and the view's window is created, and stops it before the view
// goes, so the server reaches the view's press and release only while the view exists.
//
// A started server listens on its port on every interface, lets in only the local networks'
// peers and the holders of its access key (PhoneAccess.h), at most kPhonesMax phones at once,
// and runs one PhoneSession per phone, whose actions it performs on the target.
//
// Thread contract: Start, Stop, DisconnectAll and NewKey on the window thread; State from
// any thread. The server performs actions on the target from a thread of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "remote/InputTarget.h"
#include "remote/PhoneMessage.h"

namespace wirbelix {

// The most phones connected at once; another one is turned away.
inline constexpr int kPhonesMax = 8;

struct PhoneStatus {
    std::string name;                       // empty before the hello
    std::optional<PhoneRole> role;          // nothing before the hello
    std::optional<std::int64_t> roundTripUs;  // the best recent exchange's, us
};

struct PhoneServerState {
    bool running = false;
    std::string address;  // the machine's local-network address, as the page's link shows it
    int port = 0;         // the port it listens on
    std::string key;      // the access key
    std::string url;      // "http://<address>:<port>/<key>"
    std::string error;    // why it does not run, German, when it failed to start
    std::vector<PhoneStatus> phones;  // in the order they connected
};

class PhoneServer {
public:
    virtual ~PhoneServer() = default;
    // Listens on port (0: any free one) with a new key and reports to target. False when it
    // cannot (State().error says why); nothing is reported then.
    virtual bool Start(const InputTarget& target, int port) = 0;
    // Closes every connection (letting go of held buttons) and stops listening; after it
    // returns the target is not called any more. Does nothing when not started.
    virtual void Stop() = 0;
    // What the dialog shows.
    virtual PhoneServerState State() const = 0;
    // Closes every phone's connection; they let go of what they hold.
    virtual void DisconnectAll() = 0;
    // Makes a new access key and closes every connection made with the old one.
    virtual void NewKey() = 0;
};

// Installs server (not owned; it must outlive every view that starts it), or none when null.
// Returns the server installed before. Window thread.
PhoneServer* SetPhoneServer(PhoneServer* server);
PhoneServer* CurrentPhoneServer();

}  // namespace wirbelix

#include "shell/SessionBusProbe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace wirbelix {

namespace {

using Clock = std::chrono::steady_clock;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int RemainingMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until end; the events seen, 0 when the time ran out.
short WaitFor(int fd, short events, Clock::time_point end) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, RemainingMs(end));
        if (n > 0) return p.revents;
        if (n == 0) return 0;
        if (errno != EINTR) return POLLERR;
    }
}

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

enum class Connected { Yes, Pending, No };

// Starts connecting fd to the socket at path (abstract: in the abstract namespace).
Connected ConnectUnix(int fd, const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) return Connected::No;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    int rc;
    do rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return Connected::Yes;
    // A listening socket whose queue is full (nobody accepts) leaves the connection pending.
    return errno == EAGAIN || errno == EINPROGRESS ? Connected::Pending : Connected::No;
}

// The first line a client sends: a zero byte, then the request to authenticate as this user
// (the user id in decimal, hex-encoded). Any reply (OK, REJECTED, ERROR) shows a live bus.
std::string AuthenticationLine() {
    const std::string uid = std::to_string(::getuid());
    std::string line("\0AUTH EXTERNAL ", 15);
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char c : uid) {
        line += kHex[c >> 4];
        line += kHex[c & 0xF];
    }
    return line + "\r\n";
}

SessionBusAnswer AskUnix(const std::string& path, bool abstract, Clock::time_point end) {
    Socket socket;
    if (socket.fd() < 0) return SessionBusAnswer::NotProbed;
    switch (ConnectUnix(socket.fd(), path, abstract)) {
        case Connected::No:
            return SessionBusAnswer::Unreachable;
        case Connected::Pending:
            if (!(WaitFor(socket.fd(), POLLOUT, end) & POLLOUT)) return SessionBusAnswer::Silent;
            break;
        case Connected::Yes:
            break;
    }
    const std::string line = AuthenticationLine();
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(socket.fd(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(socket.fd(), POLLOUT, end)) return SessionBusAnswer::Silent;
        } else {
            return SessionBusAnswer::Answers;  // closed on us: the bus library fails at once too
        }
    }
    // Any byte, the end of the connection or an error: the bus is not silent.
    return WaitFor(socket.fd(), POLLIN, end) ? SessionBusAnswer::Answers : SessionBusAnswer::Silent;
}

}  // namespace

std::string BusAddressValue(std::string_view entry, std::string_view key) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view rest = entry.substr(colon + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || pair.substr(0, equals) != key) continue;
        std::string value;
        const std::string_view raw = pair.substr(equals + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                value += raw[i];
                continue;
            }
            const int high = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
            const int low = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
            if (high < 0 || low < 0) return {};
            value += static_cast<char>(high * 16 + low);
            i += 2;
        }
        return value;
    }
    return {};
}

SessionBusAnswer ProbeSessionBus(std::string_view addresses, int timeout_ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    bool probed = false;
    while (!addresses.empty()) {
        const std::size_t semicolon = addresses.find(';');
        const std::string_view entry = addresses.substr(0, semicolon);
        addresses = semicolon == std::string_view::npos ? std::string_view() : addresses.substr(semicolon + 1);
        if (entry.empty()) continue;
        // Another transport (tcp, launchd, ...) comes next: the bus library will try it.
        if (!entry.starts_with("unix:")) return SessionBusAnswer::NotProbed;
        const std::string path = BusAddressValue(entry, "path");
        const std::string abstract = BusAddressValue(entry, "abstract");
        if (path.empty() && abstract.empty()) return SessionBusAnswer::NotProbed;
        probed = true;
        const SessionBusAnswer answer = AskUnix(path.empty() ? abstract : path, path.empty(), end);
        if (answer != SessionBusAnswer::Unreachable) return answer;
    }
    return probed ? SessionBusAnswer::Unreachable : SessionBusAnswer::NotProbed;
}

bool TurnAwayFromSilentSessionBus(int timeout_ms) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || ProbeSessionBus(address, timeout_ms) != SessionBusAnswer::Silent) return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    return true;
}

}  // namespace wirbelix

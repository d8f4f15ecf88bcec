// A Unix socket that listens and never says a word: connections are accepted by the kernel
// (up to the backlog) but never read or answered, as by a stopped or wedged bus daemon. Its
// address is in the form of DBUS_SESSION_BUS_ADDRESS.
#pragma once

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace wirbelix::test {

class SilentSocket {
public:
    SilentSocket() {
        char dir[] = "/tmp/wirbelix-silent-XXXXXX";
        if (!mkdtemp(dir)) return;
        dir_ = dir;
        path_ = dir_ + "/bus";
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 64) != 0)
            path_.clear();
    }
    ~SilentSocket() {
        if (fd_ >= 0) close(fd_);
        if (!path_.empty()) unlink(path_.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    // Empty when the socket could not be made.
    std::string address() const { return path_.empty() ? std::string() : "unix:path=" + path_; }
    const std::string& path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
    int fd_ = -1;
};

}  // namespace wirbelix::test

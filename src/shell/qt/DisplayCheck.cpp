#include "shell/qt/DisplayCheck.h"

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace wirbelix {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool X11Reachable(std::string& tried) {
    const std::string display = Env("DISPLAY");
    tried = "X11 DISPLAY=" + (display.empty() ? std::string("(leer)") : display);
    if (display.empty()) return false;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    XCloseDisplay(connection);
    return true;
}

bool WaylandReachable(std::string& tried) {
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    const std::string path = name.front() == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name;
    tried = "Wayland " + path;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.front() != '/' || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The platforms Qt will try, by name without options ("xcb", "wayland", "offscreen", ...).
std::vector<std::string> Platforms(int argc, char** argv) {
    std::string list;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) list = argv[i + 1];
    if (list.empty()) list = Env("QT_QPA_PLATFORM");
    if (list.empty()) return {"xcb", "wayland"};
    std::vector<std::string> names;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        std::string_view entry = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) names.emplace_back(entry);
    }
    return names;
}

}  // namespace

bool DisplayReachable(int argc, char** argv, std::string& tried) {
    tried.clear();
    for (const std::string& platform : Platforms(argc, argv)) {
        std::string attempt;
        bool reached;
        if (platform == "xcb")
            reached = X11Reachable(attempt);
        else if (platform.rfind("wayland", 0) == 0)
            reached = WaylandReachable(attempt);
        else
            return true;
        if (reached) return true;
        tried += (tried.empty() ? "" : ", ") + attempt;
    }
    return tried.empty();
}

}  // namespace wirbelix

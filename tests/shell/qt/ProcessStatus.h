// What /proc tells about a running program the tests started: whether it has installed its
// handler for a signal yet, and how much processor time it has used (it stops rising while
// the program waits, in a message box for example).
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace wirbelix::test {

// True once the process catches signal (its handler is installed), from the SigCgt mask.
inline bool Catches(long long pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        unsigned long long mask = 0;
        std::istringstream(line.substr(7)) >> std::hex >> mask;
        return (mask >> (signal - 1)) & 1;
    }
    return false;
}

// The processor time the process has used so far, in clock ticks (user and system).
inline long long CpuTicks(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = all.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(all.substr(end + 2));
    std::string field;
    long long ticks = 0;
    // Fields 14 and 15 of the line; the stream starts at field 3.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stoll(field);
    return ticks;
}

}  // namespace wirbelix::test

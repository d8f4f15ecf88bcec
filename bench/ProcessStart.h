// How long ago a process started, in milliseconds, from its start time as the kernel recorded
// it (clock ticks, 10 ms, against the boot clock): the common origin of the start-up figures
// that the floor program takes of itself and the watcher takes of another program.
#pragma once

#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

// `stat` is the process's /proc/PID/stat; a negative number once it is gone or unreadable.
inline double MsSinceProcessStart(const std::string& stat) {
    std::ifstream file(stat);
    if (!file) return -1;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Field 22 (starttime) counts after the command name's closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) start = std::stoull(field);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(start) / ticks) * 1000.0;
}

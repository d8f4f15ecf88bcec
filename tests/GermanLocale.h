// Runs part of a test under the German locale, as the program runs for a German user: Qt sets
// the process's locale from the environment when it starts, and under de_DE the C library
// writes and reads numbers with a decimal comma. The set-up (scripts/setup) generates
// de_DE.UTF-8, so a test asserts that it is there rather than skipping.
#pragma once

#include <clocale>
#include <cstdio>
#include <string>

namespace wirbelix::test {

class GermanLocale {
public:
    GermanLocale() : old_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, old_.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    // The locale is in force and really writes a decimal comma.
    bool active() const {
        char text[16];
        std::snprintf(text, sizeof text, "%g", 7.5);
        return active_ && std::string(text) == "7,5";
    }

private:
    std::string old_;
    bool active_ = false;
};

}  // namespace wirbelix::test

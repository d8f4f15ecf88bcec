// The wirbelix program: console commands and the client of running copies run without a
// window; otherwise the game starts.
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/ConsoleCommands.h"
#include "shell/SessionBusProbe.h"
#include "shell/qt/CWirbelixApp.h"
#include "shell/qt/ControlClient.h"
#include "shell/qt/DisplayCheck.h"
#include "shell/qt/LatencyCommand.h"

namespace {

// The window's programs reach the session bus through the toolkit, which would wait for a
// silent bus without end; such a bus is left alone and the game plays without it.
void AvoidSilentSessionBus() {
    if (wirbelix::TurnAwayFromSilentSessionBus())
        std::fprintf(stderr, "Wirbelix: Die D-Bus-Sitzung antwortet nicht. Das Spiel läuft ohne sie; andere "
                             "Programme erreichen es nicht.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--latency") == 0) {
        AvoidSilentSessionBus();
        return wirbelix::RunLatencyCommand(argc, argv);
    }
    if (auto code = wirbelix::RunControlClient(argc, argv)) return *code;
    if (auto code = wirbelix::RunConsoleCommand(argc, argv)) return *code;
    // Without a display Qt would abort with a hint in English.
    if (std::string tried; !wirbelix::DisplayReachable(argc, argv, tried)) {
        std::fprintf(stderr, "Wirbelix: Es konnte keine Anzeige geöffnet werden (versucht: %s). Das Spiel "
                             "braucht eine grafische Sitzung (X11 oder Wayland).\n", tried.c_str());
        return wirbelix::kExitNoDisplay;
    }
    AvoidSilentSessionBus();
    return wirbelix::RunApplication(argc, argv);
}

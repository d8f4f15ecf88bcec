#include "shell/SettingsWarning.h"

#include <string>
#include <vector>

#include "settings/SettingsStore.h"
#include "ui/WindowSystem.h"

namespace wirbelix {

void ShowSettingsWarning() {
    WindowSystem* ws = CurrentWindowSystem();
    if (!ws) return;
    const std::vector<std::string> warnings = SettingsStore::TakeWarnings();
    if (warnings.empty()) return;
    std::string text;
    for (const std::string& warning : warnings) text += (text.empty() ? "" : "\n\n") + warning;
    ws->ShowMessage(text, "Warnung", MessageKind::Warning);
}

}  // namespace wirbelix

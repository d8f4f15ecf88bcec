#include "game/ViewSettings.h"

#include <cstdint>

#include "settings/RegistryKey.h"
#include "spin/GameRules.h"

namespace wirbelix {

namespace {

// One stored value: its name, the field that holds it (one of the three kinds), the check it
// passes when read, and whether it belongs to the values written when the view goes.
struct SettingRow {
    const char* name;
    int ViewSettings::*number;
    std::string ViewSettings::*text;
    double ViewSettings::*real;
    int (*check)(int);
    bool window;
};

constexpr SettingRow Number(const char* name, int ViewSettings::*field, bool window = false,
                            int (*check)(int) = nullptr) {
    return {name, field, nullptr, nullptr, check, window};
}
constexpr SettingRow Text(const char* name, std::string ViewSettings::*field) {
    return {name, nullptr, field, nullptr, nullptr, false};
}
constexpr SettingRow Real(const char* name, double ViewSettings::*field) {
    return {name, nullptr, nullptr, field, nullptr, false};
}

// In the order the store has always been written in.
const SettingRow kSettings[] = {
    Number("StarSize", &ViewSettings::starSize, true),
    Number("ComPort", &ViewSettings::comPort, true),
    Number("SoundOff", &ViewSettings::soundOff, true),
    Number("HighlightResult", &ViewSettings::highlightResult, true),
    Number("SmoothMotion", &ViewSettings::smoothMotion, true),
    Number("ImageX", &ViewSettings::imageX),
    Number("ImageY", &ViewSettings::imageY),
    Number("RotorX", &ViewSettings::rotorX),
    Number("RotorY", &ViewSettings::rotorY),
    Number("StepStart", &ViewSettings::stepStart),
    Number("StepCount", &ViewSettings::stepCount, false, [](int v) { return CheckSections(v); }),
    Text("ImagePath", &ViewSettings::imagePath),
    Text("RotorPath", &ViewSettings::rotorPath),
    Real("TurnCount", &ViewSettings::turnCount),
};

}  // namespace

ViewSettings ViewSettings::Load() {
    ViewSettings s;
    RegistryKey key;
    key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE);
    for (const SettingRow& row : kSettings) {
        if (row.number) {
            std::int32_t v = 0;
            if (key.ReadDword(&v, row.name)) s.*row.number = v;
            if (row.check) s.*row.number = row.check(s.*row.number);
        } else if (row.text) {
            key.ReadString(&(s.*row.text), row.name);
        } else {
            key.ReadDouble(&(s.*row.real), row.name);
        }
    }
    return s;
}

void ViewSettings::Store(Values which) const {
    RegistryKey key;
    key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE);
    for (const SettingRow& row : kSettings) {
        if (which == Values::kWindow && !row.window) continue;
        if (row.number) {
            key.WriteDword(this->*row.number, row.name);
        } else if (row.text) {
            key.WriteString(this->*row.text, row.name);
        } else {
            key.WriteDouble(this->*row.real, row.name);
        }
    }
}

}  // namespace wirbelix

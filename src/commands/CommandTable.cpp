#include "commands/CommandTable.h"

#include <algorithm>

#include "commands/FrameCommands.h"
#include "commands/ViewCommands.h"

namespace wirbelix {

namespace {

using T = CommandTarget;
using View = ViewCommands;
using Frame = FrameCommands;

int StarSizeIs(const View& v, int preset) { return v.StarSize() == preset ? 1 : 0; }

// A row of the view's commands.
constexpr CommandInfo ViewRow(int id, const char* menuText, const char* text, int key0, int key1,
                              void (*handler)(View&), int (*checked)(const View&) = nullptr) {
    return {id, menuText, text, {key0, key1}, T::View, handler, checked, nullptr, nullptr, nullptr};
}

// A row of the frame's, the application's or the document's commands.
constexpr CommandInfo FrameRow(int id, CommandTarget target, const char* menuText, const char* text, int key,
                               void (*handler)(Frame&), int (*checked)(const Frame&) = nullptr,
                               bool (*enabled)(const Frame&) = nullptr) {
    return {id, menuText, text, {key, 0}, target, nullptr, nullptr, handler, checked, enabled};
}

// Bars cannot be shown or hidden from a menu that zoom has taken away.
constexpr bool (*kUnlessZoomed)(const Frame&) = [](const Frame& f) { return !f.IsZoomed(); };

constexpr CommandInfo kCommands[] = {
    // "&Datei"
    ViewRow(cmd::kNewGame, "&Neues Spiel\tStrg+N", "Beginnt ein neues Spiel: die Sterne beider Spieler auf 0.\nNeues Spiel",
            vk::kCtrl | 'N', 0, [](View& v) { v.OnNewGame(); }),
    FrameRow(cmd::kHistory, T::Frame, "&Verlauf und Statistik...",
             "Zeigt die letzten Drehungen, wie oft jeder Abschnitt gewonnen hat, und exportiert den Verlauf.\n"
             "Verlauf und Statistik",
             0, [](Frame& f) { f.OnHistory(); }),
    FrameRow(cmd::kExit, T::Frame, "&Beenden",
             "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden", vk::kCtrl | 'Q',
             [](Frame& f) { f.OnExit(); }),
    // "&Bearbeiten"
    ViewRow(cmd::kStarsUp0, "Erster Spieler +\tF1", "Die Sterne vom ersten Spieler erhöhen\nErster Spieler +",
            vk::kF1, 0, [](View& v) { v.OnStarsUp(0); }),
    ViewRow(cmd::kStarsUp1, "Zweiter Spieler +\tF2", "Die Sterne vom zweiten Spieler erhöhen\nZweiter Spieler +",
            vk::kF2, 0, [](View& v) { v.OnStarsUp(1); }),
    ViewRow(cmd::kStarsDown0, "Erster Spieler -\tF3", "Die Sterne vom ersten Spieler vermindern\nErster Spieler -",
            vk::kF3, 0, [](View& v) { v.OnStarsDown(0); }),
    ViewRow(cmd::kStarsDown1, "Zweiter Spieler -\tF4",
            "Die Sterne vom zweiten Spieler vermindern\nZweiter Spieler -", vk::kF4, 0,
            [](View& v) { v.OnStarsDown(1); }),
    ViewRow(cmd::kStart, "Starte\tF5", "Startet den Zeiger.\nStarten", vk::kF5, 0, [](View& v) { v.OnStart(); }),
    ViewRow(cmd::kStopPointer, "Zeiger anhalten\tF6", "Hält den Zeiger schlagartig an.\nZeiger anhalten", vk::kF6,
            vk::kF9, [](View& v) { v.OnStopPointer(); }),
    ViewRow(cmd::kChooseComPort, "COM-Port auswählen",
            "Hier kann man das COM-Port für die Fernsteuerung auswählen\nCOM-Port auswählen", 0, 0,
            [](View& v) { v.OnChooseComPort(); }),
    ViewRow(cmd::kChoosePictures, "Bilder auswählen",
            "Auswahl der Bilder für den Rotor und den Hintergrund.\nBilder auswählen", 0, 0,
            [](View& v) { v.OnChoosePictures(); }),
    FrameRow(cmd::kGamepads, T::Frame, "Gamepads und Buzzer...",
             "Gamepads, Buzzer und Joysticks als Fernsteuerung einrichten\nGamepads und Buzzer", 0,
             [](Frame& f) { f.OnGamepads(); }),
    FrameRow(cmd::kPhones, T::Frame, "Handys als Buzzer...",
             "Handys im selben Netz als Knöpfe der Spieler zulassen\nHandys als Buzzer", 0,
             [](Frame& f) { f.OnPhones(); }),
    // "&Ansicht"
    FrameRow(cmd::kFlatToolbar, T::Frame, "&Flache Symbolleiste",
             "DIe Tasten in der ToolBar flach oder erhaben anzeigen\nFlache Symbolleiste", 0,
             [](Frame& f) { f.OnFlatToolbar(); }, [](const Frame& f) { return f.IsFlatToolbar() ? 1 : 0; }),
    FrameRow(cmd::kFixWindow, T::Frame, "Fenster fi&xieren",
             "Fixiert das Fenster immer im Vordergrind\nFenster fixieren", 0, [](Frame& f) { f.OnFixWindow(); },
             [](const Frame& f) { return f.IsTopMost() ? 1 : 0; }),
    FrameRow(cmd::kToolbar, T::Frame, "&Symbolleiste",
             "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten", 0,
             [](Frame& f) { f.OnToolbar(); }, [](const Frame& f) { return f.IsToolbarShown() ? 1 : 0; },
             kUnlessZoomed),
    FrameRow(cmd::kStatusBar, T::Frame, "S&tatusleiste",
             "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten", 0,
             [](Frame& f) { f.OnStatusBar(); }, [](const Frame& f) { return f.IsStatusBarShown() ? 1 : 0; },
             kUnlessZoomed),
    ViewRow(cmd::kSmallStars, "Kleine Sterne", "Größe der Sterne auswählen\nKleine Sterne", 0, 0,
            [](View& v) { v.SetStarSize(2); }, [](const View& v) { return StarSizeIs(v, 2); }),
    ViewRow(cmd::kMediumStars, "Mittlere Sterne", "Größe der Sterne auswählen\nMittlere Sterne", 0, 0,
            [](View& v) { v.SetStarSize(1); }, [](const View& v) { return StarSizeIs(v, 1); }),
    ViewRow(cmd::kLargeStars, "Große Sterne", "Größe der Sterne auswählen\nGroße Sterne", 0, 0,
            [](View& v) { v.SetStarSize(0); }, [](const View& v) { return StarSizeIs(v, 0); }),
    ViewRow(cmd::kTwoRows, "Zwei Reihen", "Größe der Sterne auswählen\nZwei Reihen", 0, 0,
            [](View& v) { v.SetStarSize(3); }, [](const View& v) { return StarSizeIs(v, 3); }),
    ViewRow(cmd::kHighlightResult, "&Ergebnis hervorheben",
            "Hebt den Abschnitt, auf dem der Zeiger stehen bleibt, kurz hervor.\nErgebnis hervorheben", 0, 0,
            [](View& v) { v.OnHighlightResult(); }, [](const View& v) { return v.IsHighlightingResults() ? 1 : 0; }),
    ViewRow(cmd::kSmoothMotion, "Flüssige &Bewegung",
            "Zeichnet den drehenden Zeiger zwischen den ganzen Graden und im Takt des Bildschirms.\nFlüssige Bewegung",
            0, 0, [](View& v) { v.OnSmoothMotion(); }, [](const View& v) { return v.IsSmoothMotion() ? 1 : 0; }),
    ViewRow(cmd::kSoundOff, "&Ton aus", "Schaltet den Ton des Spiels aus oder wieder ein.\nTon aus", 0, 0,
            [](View& v) { v.OnSoundOff(); }, [](const View& v) { return v.IsSoundOff() ? 1 : 0; }),
    FrameRow(cmd::kSpeakResult, T::Frame, "Ergebnis ansa&gen",
             "Sagt das Ergebnis jeder Drehung mit der Sprachausgabe des Systems an.\nErgebnis ansagen", 0,
             [](Frame& f) { f.OnSpeakResult(); }, [](const Frame& f) { return f.IsSpeakingResults() ? 1 : 0; },
             [](const Frame& f) { return f.CanSpeak(); }),
    // "&?"
    FrameRow(cmd::kAbout, T::Application, "Inf&o über Wirbelix...",
             "Zeigt Programm-Informationen, Versionsnummer und Copyright an.\nInfo", 0,
             [](Frame& f) { f.OnAbout(); }),
    FrameRow(cmd::kKeyAssignment, T::Application, "&Tastenbelegung", "Zeigt die Tastatdurbelegung an.\nTastenbelegung",
             0, [](Frame& f) { f.OnKeyAssignment(); }),
    // Not in the menu.
    FrameRow(cmd::kZoom, T::Frame, nullptr, "Schaltet um in den Vollbildmodus.\nVollbild Ansicht", vk::kF10,
             [](Frame& f) { f.OnZoom(); }),
    // Over the game on the whole screen, the phones' QR code until a phone joins; otherwise
    // the phones' dialog.
    FrameRow(cmd::kPhoneCode, T::Frame, nullptr, "Zeigt den QR-Code für die Handys.\nQR-Code für Handys",
             vk::kCtrl | 'H', [](Frame& f) { f.OnPhoneCode(); }),
    // The document has nothing to store: its save key does nothing.
    FrameRow(cmd::kSave, T::Document, nullptr, nullptr, vk::kCtrl | 'S', nullptr),
};

constexpr InertKey kInertKeys[] = {
    {vk::kCtrl | 'C', 57634},          {vk::kCtrl | vk::kInsert, 57634}, {vk::kCtrl | 'V', 57637},
    {vk::kShift | vk::kInsert, 57637}, {vk::kCtrl | 'X', 57635},         {vk::kShift | vk::kDelete, 57635},
    {vk::kCtrl | 'Z', 57643},          {vk::kAlt | vk::kBack, 57643},    {vk::kCtrl | 'D', 32779},
    {vk::kCtrl | 'F', 32799},
};

}  // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(int id) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const CommandInfo& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::string_view CommandMenuLabel(const CommandInfo& info) {
    if (info.menuText == nullptr) return {};
    const std::string_view t(info.menuText);
    return t.substr(0, t.find('\t'));
}

std::string_view CommandPrompt(const CommandInfo& info) {
    if (info.text == nullptr) return {};
    const std::string_view t(info.text);
    return t.substr(0, t.find('\n'));
}

std::string_view CommandToolTip(const CommandInfo& info) {
    if (info.text == nullptr) return {};
    const std::string_view t(info.text);
    const auto lf = t.find('\n');
    return lf == std::string_view::npos ? std::string_view{} : t.substr(lf + 1);
}

std::span<const InertKey> InertKeys() { return kInertKeys; }

}  // namespace wirbelix

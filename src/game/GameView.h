// CWirbelixView: the game in its window, a facade over three parts it owns: the spin engine
// (SpinEngine.h: the game input, the spin and its motion law), the frame renderer
// (FrameRenderer.h: layout, back buffer, bars, stars, separators, pictures, rotor copies) and the
// settings it reads from the store (ViewSettings.h). Beside them it keeps the star counts, the
// input sources and the flags that start and stop the mixing thread. The window-system side of
// the view (timer, keys, painting, commands) is an adapter around this object; everything here
// is free of Qt.
//
// Thread contract: the window thread calls everything. The input sources' threads (the
// remote-control thread, the gamepad source's) call PlayerButtonDown and StartSpin through
// m_Input, which go to the engine under its game input lock (see SpinEngine.h); the
// remote-control thread also reads m_ComPort, keeps m_RemoteTimeOffset and uses
// m_RemoteStop/m_RemoteDone. The mixing thread reads only the shared words of SoundWords.h and
// the flags m_AudioRun/m_AudioDone. Every other field is the window thread's alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio/SoundMixer.h"
#include "audio/SoundWords.h"
#include "commands/CommandTable.h"
#include "commands/ViewCommands.h"
#include "game/FrameRenderer.h"
#include "game/StarColumn.h"
#include "game/ViewSettings.h"
#include "pictures/RasterImage.h"
#include "platform/Thread.h"
#include "remote/GamepadInput.h"
#include "remote/InputSource.h"
#include "remote/InputTarget.h"
#include "remote/PhoneInput.h"
#include "remote/RemoteControl.h"
#include "spin/SpinEngine.h"
#include "ui/PictureWindow.h"
#include "ui/WindowSystem.h"

namespace wirbelix {

// Star-size presets: the bar column geometry and the star modulus of each.
struct StarSizePreset {
    const char* menuText;
    int starLimit;
    int columnWidth;
    int starCellHeight;
    int starColumns;
};

// Index by m_StarSize; any value outside 0..3 behaves as 0.
inline constexpr StarSizePreset kStarSizePresets[4] = {
    {"Große Sterne", 8, 136, 136, 1},
    {"Mittlere Sterne", 8, 102, 102, 1},
    {"Kleine Sterne", 8, 68, 68, 1},
    {"Zwei Reihen", 25, 136, 68, 2},
};

inline const StarSizePreset& StarSizePresetFor(int starSize) {
    return kStarSizePresets[(starSize >= 0 && starSize <= 3) ? starSize : 0];
}

// Set while a frame step is under way, so that a step never starts inside another. Written and
// read by the window thread's frame step only (relaxed: no other thread looks at it); atomic
// because it is a process-wide word that tests also reset.
extern std::atomic<int> g_frameBusy;

// Key codes of the two player keys as the window system's adapter passes them to OnKeyDown and
// OnKeyUp: the virtual-key numbers of F7 and F8.
inline constexpr int kKeyF7 = vk::kF7;  // player 0
inline constexpr int kKeyF8 = vk::kF8;  // player 1

// How long the resting section stays lit, ms.
inline constexpr std::uint32_t kResultLightMs = 2500;

// The frame timer of the view: its number and period.
inline constexpr int kFrameTimerId = 14766;
inline constexpr int kFramePeriodMs = 20;

class CWirbelixView final : public ViewCommands {
public:
    // Takes the initial values of every field, sets g_spinState to Idle and seeds the program's
    // random sequence with the tick count.
    CWirbelixView();
    ~CWirbelixView();
    CWirbelixView(const CWirbelixView&) = delete;
    CWirbelixView& operator=(const CWirbelixView&) = delete;

    // ---- Game input (window thread and the input sources' threads) -------------------------
    // The engine's (SpinEngine.h), which takes its game input lock.
    void PlayerButtonDown(int player, std::uint32_t time) { m_Engine.PlayerButtonDown(player, time); }
    void StartSpin(int player, std::uint32_t time, bool fromStart) { m_Engine.StartSpin(player, time, fromStart); }
    void StartSpinWithDraw(int player, std::uint32_t time, bool fromStart, int randomDraw) {
        m_Engine.StartSpinWithDraw(player, time, fromStart, randomDraw);
    }

    // ---- Commands and keys (window thread) ------------------------------------------------

    // Start and Stop: the engine's.
    void OnStart() override { m_Engine.OnStart(); }
    void OnStopPointer() override { m_Engine.OnStopPointer(); }
    // Star count of a player up or down by one, wrapping modulo m_StarLimit. Other player
    // numbers are ignored.
    void OnStarsUp(int player) override;
    void OnStarsDown(int player) override;
    // F7 (player 0) and F8 (player 1); other keys are ignored here. A key-down while the key is
    // held is passed on again only once 8000 ms have passed since the press that was passed on.
    // `time` is the tick time the key moved (the window system's stamp carried into tick time);
    // without it, now.
    void OnKeyDown(int key);
    void OnKeyDown(int key, std::uint32_t time);
    void OnKeyUp(int key);
    // `pressEarlierBy`: how much earlier the press really was than the time it was passed on
    // with (see KeyChange), so that the hold counts in full.
    void OnKeyUp(int key, std::uint32_t time, std::uint32_t pressEarlierBy = 0);

    // ---- Frame step support (window thread) -----------------------------------------------
    // The engine's, with the view's height as the full bar.
    int BarValue(int player, std::uint32_t now) { return m_Engine.BarValue(player, now, m_Renderer.Height()); }
    SpinAngle SpinAngleAt(std::uint32_t now) const { return m_Engine.SpinAngleAt(now); }
    bool AdvanceSpin(std::uint32_t now, int player1Bar) { return m_Engine.AdvanceSpin(now, player1Bar); }

    // ---- Window life cycle (window thread; the window system's adapter forwards) -----------

    // The view's window was created: the picture window, the star pictures, the star size, the
    // remote-control thread, the frame timer, the sound clips, the pictures and the sound
    // output, in this order. Answers false when baseCreated is false (nothing is started then).
    // The picture window reaches the screen through pictureHost, the widget that shows it (none:
    // a view without a window, whose pictures are drawn but never shown).
    bool OnCreate(bool baseCreated = true, PictureWindowHost* pictureHost = nullptr);
    // The client size changed (back-buffer pixels). A zero width or height changes nothing.
    void OnSize(int width, int height);
    // Timer kFrameTimerId runs the frame step; other timers are ignored.
    void OnTimer(int timerId);
    // The window goes: hides the main window, stops the mixing thread, closes the sound output.
    void OnDestroy();

    // ---- Frame rendering (window thread) --------------------------------------------------

    // One frame: the cursor parked where the zoom wants it, then the renderer's frame (bars and
    // stars, the spin's angle and end, separators, layout, rotor), drawn into the picture
    // window's back buffer with exactly what changed invalidated.
    void FrameStep();

    // ---- Commands (window thread) ---------------------------------------------------------

    // Runs the view's handler of a command number; false when the view has none.
    bool OnCommand(int command);
    // The check state of a command: 1 checked, 0 unchecked, -1 the command shows no state.
    int CommandChecked(int command) const;
    // Whether the view handles the command (a command nobody handles is disabled).
    bool HandlesCommand(int command) const;

    // Copies the preset's star picture into m_StarImage and sets the column geometry. With a
    // pixel ratio above 1 the columns, rows and star are scaled by it, so they keep their size
    // relative to a window whose back buffer has the screen's device pixels.
    void ApplyStarSize(int preset);
    void SetStarSize(int preset) override;
    int StarSize() const override { return m_StarSize; }
    // "Neues Spiel": both players' stars to 0 (the game under way goes on).
    void OnNewGame() override;
    // "Ton aus": the game's sound off or on again (the mixer keeps its timing); stored.
    void OnSoundOff() override;
    bool IsSoundOff() const override { return m_SoundOff; }
    // "Ergebnis hervorheben": the resting section lit on the dial for a moment; stored.
    void OnHighlightResult() override;
    bool IsHighlightingResults() const override { return m_HighlightResult; }
    // "Flüssige Bewegung": a turning rotor drawn between whole degrees (FrameRenderer's
    // SetSmoothMotion) and, in the window, frames paced to the screen; stored.
    void OnSmoothMotion() override;
    bool IsSmoothMotion() const override { return m_Renderer.SmoothMotion(); }
    // Whether frames should follow the screen's refresh now: smooth motion is on and a charge or
    // a spin is under way (an idle game keeps the frame timer, which costs next to nothing).
    bool WantsScreenPacedFrames() const;
    // Device pixels per window pixel of the screen the view is on (1 on ordinary screens).
    // Applies the star size again when it changes.
    void SetPixelRatio(double ratio);
    // Stores the cursor mode and the view's screen rectangle (right edge reduced by 1).
    void SetCursorMode(int mode);
    // "COM-Port auswählen": asks for the port with the input box and applies the answer.
    void OnChooseComPort() override;
    // Applies a text entered in the port input box: "COMn" (any case), a number, or a device
    // path (starting with "/"), which is stored in the port table under the lowest COM number
    // that already names it or is free. Other text gives port 0.
    void ApplyComPortText(const std::string& text);

    // "Bilder auswählen": shows the picture dialog with the current picture settings; after OK
    // takes over its answer (revolutions outside 2..20 become 5.0), writes the picture settings
    // (with the star size and port), loads the pictures and lays the centre area out again.
    // Cancel changes nothing.
    void OnChoosePictures() override;
    // The picture settings as the dialog shows them.
    PictureChoice CurrentPictureChoice() const;

    // Who hears of the game's results: the spin's section when the rotor rests, the next charge
    // and a new game. Told on the window thread, after the frame step, in the order added. A
    // listener is removed before it goes.
    void AddSpinListener(SpinListener* listener);
    void RemoveSpinListener(SpinListener* listener);

    // Loads the background and rotor pictures (or the built-in pair) and checks the pivots.
    void LoadPictures();

    // Writes "StarSize", "ComPort", "SoundOff", "HighlightResult" and "SmoothMotion" to the settings (done by the
    // destructor).
    void StoreSettings() const;
    // The settings as the view holds them now (the user's own picture numbers while the
    // built-in pair stands in for them are not among them: see m_UserPictureNumbers).
    ViewSettings CurrentSettings() const;

    // ---- The game without its window ------------------------------------------------------
    SpinEngine m_Engine;

    // ---- Settings (read from the store at construction: ViewSettings.h) --------------------
    // Written by the window thread (construction, commands, the picture dialog). m_ComPort is
    // read by the remote-control thread (relaxed: a port change takes effect on its next pass);
    // the rest is the window thread's alone. The sections and turns a spin reads are the
    // engine's (m_Engine.Sections(), m_Engine.TurnCount()), under its lock.
    int m_StarSize = 0;             // star-size preset 0..3 (other values behave as 0)
    std::atomic<int> m_ComPort{0};  // zero-based serial port of the remote box; read by its thread
    std::string m_ImagePath;        // background picture file
    std::string m_RotorPath;        // rotor picture file
    int m_ImageX = 0, m_ImageY = 0; // rotor pivot on the background, background pixels
    int m_RotorX = 0, m_RotorY = 0; // pivot of the rotor picture, rotor pixels
    int m_StepStart = 0;            // rotation offset of the drawn rotor, 1/131072 turn
    bool m_SoundOff = false;        // the game's sound is off (the mixer's g_soundOff)
    bool m_HighlightResult = true;  // the resting section is lit for a moment

    // ---- Cursor parking (window thread) ----------------------------------------------------
    int m_CursorMode = 0;
    Rect m_CursorRect;

    // ---- Stars (window thread: commands, the frame step) ---------------------------------
    std::uint8_t m_Stars[2] = {0, 0};
    int m_StarLimit = 8;  // the star count wraps modulo this (the star-size preset's)

    // ---- Input timing and threads ---------------------------------------------------------
    std::uint32_t m_KeyDown[2] = {0, 0};  // F7/F8 press passed on; 0 while up (window thread)
    // The words the remote-control thread shares with the view; who writes and reads each and
    // the order relied on are written at RemoteTarget (RemoteControl.h): the box clock's offset
    // (the thread's own), the stop request (owner: release, thread: acquire) and the end signal
    // (thread: release, owner: acquire).
    std::atomic<int> m_RemoteTimeOffset{0};
    std::atomic<int> m_RemoteStop{0};
    std::atomic<int> m_RemoteDone{0};
    // The words the mixing thread shares with the view, written at MixerTarget (SoundMixer.h):
    // the run flag (owner: release, thread: acquire) and the end signal (thread: release,
    // owner: acquire).
    std::atomic<int> m_AudioRun{0};
    std::atomic<int> m_AudioDone{0};

    // ---- The frame drawing: layout, back buffer, bars, stars, pictures, rotor copies -------
    // (window thread)
    FrameRenderer m_Renderer;

    // ---- Pictures (window thread) ---------------------------------------------------------
    int m_CustomPictures = 0;       // the user's own two pictures are in use
    // While the built-in pair is drawn, its pivots, sections and offset stand in the settings
    // fields above for drawing and play; the user's own numbers wait here. The picture dialog
    // shows these (so that OK stores them again, not the built-in ones), and the next
    // LoadPictures starts from them.
    struct UserPictureNumbers {
        bool held = false;  // the built-in values stand in the fields
        int imageX = 0, imageY = 0, rotorX = 0, rotorY = 0, sections = 6, offset = 0;
    } m_UserPictureNumbers;

    // ---- Worker threads (started by OnCreate, ended by OnDestroy and the destructor) -------
    WorkerThread m_MixerThread;
    // The mixing thread's handshake over m_AudioRun, m_AudioDone and m_MixerThread.
    MixerTarget Mixer() { return MixerTarget{m_AudioRun, m_AudioDone, m_MixerThread}; }

    // ---- Input sources --------------------------------------------------------------------
    // The one target of every source: the players' buttons call PlayerButtonDown and
    // StartSpin(player, time, false) on the source's thread; commands are posted to the window
    // thread through the installed window system.
    InputTarget m_Input;
    // The serial box: the remote-control thread over m_ComPort, m_RemoteTimeOffset and the
    // m_RemoteStop/m_RemoteDone handshake.
    RemoteControlSource m_RemoteControl{
        RemoteTarget{m_ComPort, m_RemoteTimeOffset, m_RemoteStop, m_RemoteDone, m_Input}};
    // Gamepads, buzzers and joysticks; the mapping is read at construction. The main frame's
    // gamepad dialog works on them through Gamepads().
    GamepadInput m_Gamepads{m_Input};
    GamepadInput& Gamepads() { return m_Gamepads; }
    // Phones as buzzers, when switched on; the main frame's phones' dialog works on them
    // through Phones().
    PhoneInput m_Phones{m_Input};
    PhoneInput& Phones() { return m_Phones; }
    // Every source, started in this order by OnCreate and stopped in reverse order by the
    // destructor (not by OnDestroy: the sources report until the view object goes).
    const std::vector<InputSource*> m_InputSources{&m_RemoteControl, &m_Gamepads, &m_Phones};

private:
    // Before a frame: a new spin while a result is shown ends the result (its light, and the
    // listener hears of the charge). After it: a spin that came to rest is lit and told.
    void EndResultIfANewSpinBegan();
    void TellRest(std::uint32_t now);

    std::vector<SpinListener*> m_SpinListeners;
    bool m_ResultShown = false;        // the listener was told a result, and no new spin since
    std::uint32_t m_ShownSpinEnd = 0;  // the end time of that result's spin
    bool m_Created = false;  // OnCreate ran to its end
    double m_PixelRatio = 1.0;

};

}  // namespace wirbelix

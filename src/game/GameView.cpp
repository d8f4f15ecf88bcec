// The view's life cycle: construction with the stored settings, the creation of its window and
// everything it starts, resizing, destruction in order, the command dispatch, the star sizes,
// cursor parking and the choice of the serial port.
#include "game/GameView.h"

#include <algorithm>
#include <cstdio>

#include "audio/SoundMixer.h"
#include "commands/CommandTable.h"
#include "pictures/PictureDialogRules.h"
#include "platform/NumberParse.h"
#include "platform/TextCompare.h"
#include "platform/TickCount.h"
#include "remote/SerialDeviceName.h"
#include "settings/RegistryKey.h"
#include "spin/GameRules.h"

namespace wirbelix {

std::atomic<int> g_frameBusy{0};

namespace {

// The highest COM number a device path is stored under.
constexpr int kMaxComPorts = 256;

}  // namespace

// ---- Construction and destruction ---------------------------------------------------------

CWirbelixView::CWirbelixView()
    : m_Input(InputTarget::Game{
          [this](int player, std::uint32_t time) { PlayerButtonDown(player, time); },
          [this](int player, std::uint32_t time) { StartSpin(player, time, false); },
          [](int command) {
              if (WindowSystem* ws = CurrentWindowSystem()) ws->PostCommand(command);
          },
      }) {
    // A view starts a game as a new process would: nothing charging or playing (the engine sees
    // to that), nothing being drawn; the remote box's debounce words start anew with its thread.
    g_frameBusy.store(0, std::memory_order_relaxed);

    const ViewSettings stored = ViewSettings::Load();
    m_StarSize = stored.starSize;
    m_ComPort.store(stored.comPort, std::memory_order_relaxed);
    m_ImagePath = stored.imagePath;
    m_RotorPath = stored.rotorPath;
    m_ImageX = stored.imageX;
    m_ImageY = stored.imageY;
    m_RotorX = stored.rotorX;
    m_RotorY = stored.rotorY;
    m_StepStart = stored.stepStart;
    m_SoundOff = stored.soundOff != 0;
    m_HighlightResult = stored.highlightResult != 0;
    m_Renderer.SetSmoothMotion(stored.smoothMotion != 0);
    g_soundOff.store(m_SoundOff ? 1 : 0, std::memory_order_relaxed);
    m_Engine.SetSections(stored.stepCount);
    m_Engine.SetTurnCount(stored.turnCount);  // validated at every spin
    m_Gamepads.SetMapping(GamepadMapping::Load());
}

CWirbelixView::~CWirbelixView() {
    // A window that was never destroyed properly still ends its sound before anything goes.
    if (m_Created) OnDestroy();
    StoreSettings();
    for (auto source = m_InputSources.rbegin(); source != m_InputSources.rend(); ++source) (*source)->Stop();
    m_Renderer.Rotors().Clear();
}

void CWirbelixView::StoreSettings() const { CurrentSettings().Store(ViewSettings::Values::kWindow); }

ViewSettings CWirbelixView::CurrentSettings() const {
    ViewSettings s;
    s.starSize = m_StarSize;
    s.comPort = m_ComPort.load(std::memory_order_relaxed);
    s.imagePath = m_ImagePath;
    s.rotorPath = m_RotorPath;
    s.imageX = m_ImageX;
    s.imageY = m_ImageY;
    s.rotorX = m_RotorX;
    s.rotorY = m_RotorY;
    s.stepStart = m_StepStart;
    s.soundOff = m_SoundOff ? 1 : 0;
    s.highlightResult = m_HighlightResult ? 1 : 0;
    s.smoothMotion = m_Renderer.SmoothMotion() ? 1 : 0;
    s.stepCount = m_Engine.Sections();
    s.turnCount = m_Engine.TurnCount();
    return s;
}

// ---- The window ------------------------------------------------------------------------------

bool CWirbelixView::OnCreate(bool baseCreated, PictureWindowHost* pictureHost) {
    if (!baseCreated) return false;
    m_Renderer.Window().Create(pictureHost, 0);
    m_Renderer.Window().SetBackgroundColour(0);
    m_Renderer.LoadStarPictures();
    ApplyStarSize(m_StarSize);
    for (InputSource* source : m_InputSources) source->Start();
    if (WindowSystem* ws = CurrentWindowSystem()) ws->StartTimer(kFrameTimerId, kFramePeriodMs);
    LoadSoundClips();
    LoadPictures();
    StartSoundOutput(Mixer());
    m_Created = true;
    return true;
}

void CWirbelixView::OnSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    m_Renderer.OnSize(width, height);
}

void CWirbelixView::OnDestroy() {
    if (!m_Created) return;
    m_Created = false;
    WindowSystem* ws = CurrentWindowSystem();
    if (ws) {
        ws->HideMainWindow();
        ws->StopTimer(kFrameTimerId);
    }
    StopSoundOutput(Mixer());  // the mixing thread ends before the output closes
    m_Renderer.Window().Destroy();
}

// ---- Commands --------------------------------------------------------------------------------

bool CWirbelixView::OnCommand(int command) {
    // The picture window's own command: a suspension of its resizing has ended.
    if (command == kPictureWindowResumeCommand) {
        m_Renderer.Window().OnResumeCommand();
        return true;
    }
    const CommandInfo* info = FindCommand(command);
    if (info == nullptr || info->target != CommandTarget::View || info->handler == nullptr) return false;
    info->handler(*this);
    return true;
}

bool CWirbelixView::HandlesCommand(int command) const {
    const CommandInfo* info = FindCommand(command);
    return info != nullptr && info->target == CommandTarget::View && info->handler != nullptr;
}

int CWirbelixView::CommandChecked(int command) const {
    const CommandInfo* info = FindCommand(command);
    if (info == nullptr || info->checked == nullptr) return -1;
    return info->checked(*this);
}

void CWirbelixView::ApplyStarSize(int preset) {
    const StarSizePreset& p = StarSizePresetFor(preset);
    m_StarLimit = p.starLimit;
    const int starPicture = preset == 1 ? 1 : (preset == 2 || preset == 3) ? 2 : 0;
    m_Renderer.SetStarPreset(starPicture, p.columnWidth, p.starCellHeight, p.starColumns, m_PixelRatio);
}

void CWirbelixView::SetPixelRatio(double ratio) {
    if (!(ratio >= 1.0 && ratio <= 8.0)) ratio = 1.0;
    if (ratio == m_PixelRatio) return;
    m_PixelRatio = ratio;
    ApplyStarSize(m_StarSize);
    m_Renderer.RedrawAll();
}

void CWirbelixView::SetStarSize(int preset) {
    m_StarSize = preset;
    ApplyStarSize(preset);
    m_Renderer.RedrawAll();
    m_Renderer.Window().RedrawNow();
}

void CWirbelixView::OnNewGame() {
    m_Stars[0] = 0;
    m_Stars[1] = 0;
    for (SpinListener* listener : m_SpinListeners) listener->NewGameBegan();
}

void CWirbelixView::AddSpinListener(SpinListener* listener) {
    if (listener && std::find(m_SpinListeners.begin(), m_SpinListeners.end(), listener) == m_SpinListeners.end())
        m_SpinListeners.push_back(listener);
}

void CWirbelixView::RemoveSpinListener(SpinListener* listener) {
    std::erase(m_SpinListeners, listener);
}

void CWirbelixView::OnSoundOff() {
    m_SoundOff = !m_SoundOff;
    g_soundOff.store(m_SoundOff ? 1 : 0, std::memory_order_relaxed);
    CurrentSettings().Store(ViewSettings::Values::kWindow);
}

void CWirbelixView::OnHighlightResult() {
    m_HighlightResult = !m_HighlightResult;
    if (!m_HighlightResult) m_Renderer.EndHighlight();
    CurrentSettings().Store(ViewSettings::Values::kWindow);
}

void CWirbelixView::OnSmoothMotion() {
    m_Renderer.SetSmoothMotion(!m_Renderer.SmoothMotion());
    CurrentSettings().Store(ViewSettings::Values::kWindow);
}

bool CWirbelixView::WantsScreenPacedFrames() const {
    return m_Renderer.SmoothMotion() && g_spinState.load(std::memory_order_relaxed) != Idle;
}

void CWirbelixView::SetCursorMode(int mode) {
    m_CursorMode = mode;
    WindowSystem* ws = CurrentWindowSystem();
    m_CursorRect = ws ? ws->ViewScreenRect() : Rect{};
    m_CursorRect.right -= 1;
}

void CWirbelixView::OnChooseComPort() {
    WindowSystem* ws = CurrentWindowSystem();
    if (ws == nullptr) return;
    char initial[32];
    std::snprintf(initial, sizeof initial, "COM%i", m_ComPort.load(std::memory_order_relaxed) + 1);
    WindowSystem::TextRequest request{
        "COM-Port", "Bitte hier das COM-Port angeben :", initial,
        "COM1, COM2, ... oder ein Gerätepfad wie /dev/ttyUSB0 (er wird unter der kleinsten "
        "freien COM-Nummer gespeichert)"};
    if (auto answer = ws->AskText(request)) ApplyComPortText(*answer);
}

PictureChoice CWirbelixView::CurrentPictureChoice() const {
    const ViewSettings s = CurrentSettings();
    PictureChoice c{s.imagePath, s.rotorPath, s.imageX,    s.imageY,   s.rotorX,
                    s.rotorY,    s.stepCount, s.stepStart, s.turnCount};
    if (m_UserPictureNumbers.held) {  // the built-in pair's numbers are only for drawing it
        const UserPictureNumbers& u = m_UserPictureNumbers;
        c.imageX = u.imageX;
        c.imageY = u.imageY;
        c.rotorX = u.rotorX;
        c.rotorY = u.rotorY;
        c.sections = u.sections;
        c.offset = u.offset;
    }
    return c;
}

void CWirbelixView::OnChoosePictures() {
    WindowSystem* ws = CurrentWindowSystem();
    if (ws == nullptr) return;
    if (m_Renderer.Decoder().Started()) {
        // Pictures still being read are read to the end first: the dialog reads files too.
        m_Renderer.Decoder().Finish();
        LoadPictures();
        m_Renderer.Relayout();
    }
    const std::optional<PictureChoice> answer = ws->ChoosePictures(CurrentPictureChoice());
    if (!answer) return;
    m_UserPictureNumbers.held = false;  // the answer's numbers are the user's now
    m_ImagePath = answer->imagePath;
    m_RotorPath = answer->rotorPath;
    m_ImageX = answer->imageX;
    m_ImageY = answer->imageY;
    m_RotorX = answer->rotorX;
    m_RotorY = answer->rotorY;
    m_StepStart = answer->offset;
    m_Engine.SetSections(answer->sections);
    m_Engine.SetTurnCount(CheckRevolutions(answer->revolutions));

    CurrentSettings().Store(ViewSettings::Values::kAll);

    LoadPictures();
    m_Renderer.Relayout();
}

void CWirbelixView::ApplyComPortText(const std::string& entered) {
    // The input box hands over at most 31 bytes (a 32-byte buffer with its terminating zero).
    std::string text = entered.substr(0, 31);
    if (!text.empty() && text[0] == '/') {
        // A device path: the lowest COM number that already opens it, else the lowest whose
        // settings value is free, which is then made to name it.
        int chosen = -1;
        for (int port = 0; port < kMaxComPorts && chosen < 0; ++port)
            if (SerialDeviceName(port) == text) chosen = port;
        if (chosen < 0) {
            RegistryKey key;
            key.Open(HKEY_CURRENT_USER, kPortsKey, REG_MODE_CREATE);
            for (int port = 0; port < kMaxComPorts && chosen < 0; ++port) {
                std::string stored;
                if (!key.ReadString(&stored, SerialPortValueName(port).c_str()) || stored.empty()) {
                    if (key.WriteString(text, SerialPortValueName(port).c_str())) chosen = port;
                    else break;  // the store cannot be written: keep the port as it is
                }
            }
            key.Close();
            if (chosen < 0) return;
        }
        m_ComPort.store(chosen, std::memory_order_relaxed);
        return;
    }
    std::string_view rest(text);
    if (StartsWithNoCase(rest, "COM")) rest.remove_prefix(3);
    const std::int64_t number = ParseNumber(rest);
    m_ComPort.store(number > 0 && number <= 0x7FFFFFFF ? static_cast<int>(number - 1) : 0,
                    std::memory_order_relaxed);
}

}  // namespace wirbelix

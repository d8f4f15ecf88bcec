// The game's state machine: who may charge a spin, what a press means in each state, the Start
// and Stop commands, the bar heights and the end of a spin.
#include "spin/SpinEngine.h"

#include <cstdint>

#include "audio/SoundWords.h"
#include "platform/TickCount.h"
#include "spin/GameRules.h"
#include "spin/SpinRandom.h"

namespace wirbelix {

namespace {

bool IsSpinning(int state) { return state == Spinning1 || state == Spinning2; }

}  // namespace

SpinEngine::SpinEngine() {
    ResetPlayingWords();
    SeedSpinRandom(GetTickCount());
}

int SpinEngine::Sections() const { return m_StepCount(LockGameInput()); }

void SpinEngine::SetSections(int sections) { m_StepCount(LockGameInput()) = sections; }

double SpinEngine::TurnCount() const { return m_TurnCount(LockGameInput()); }

void SpinEngine::SetTurnCount(double turnCount) { m_TurnCount(LockGameInput()) = turnCount; }

std::optional<SpinResult> SpinEngine::TakeRest() {
    const GameInputLock lock = LockGameInput();
    std::optional<SpinResult> rest;
    rest.swap(m_Rest);
    return rest;
}

SpinEngine::Record SpinEngine::Spin() const {
    const GameInputLock lock = LockGameInput();
    Record r;
    r.pressStart = m_PressStart;
    r.strength = m_Strength;
    r.turns = m_Turns;
    r.duration = m_Duration;
    r.durationMs = m_DurationMs;
    r.spinEnd = m_SpinEnd;
    r.startAngle = m_StartAngle;
    r.releaseBar = m_ReleaseBar;
    r.barMode = m_BarMode;
    r.lastBell[0] = m_LastBell[0];
    r.lastBell[1] = m_LastBell[1];
    return r;
}

void SpinEngine::PlayerButtonDown(int player, std::uint32_t time) {
    const GameInputLock lock = LockGameInput();
    ButtonDownLocked(lock, player, time, GetTickCount());
}

void SpinEngine::ButtonDownLocked(const GameInputLock& lock, int player, std::uint32_t time, std::uint32_t now) {
    if (player != 0 && player != 1) return;
    int busy = g_spinState.load(std::memory_order_acquire);
    if (busy == Idle) {
        StartCharge(lock, player, time);
        return;
    }
    if (IsSpinning(busy)) {
        const std::uint32_t sinceStart = now - m_PressStart;
        const auto decelerationMs = static_cast<std::uint32_t>(m_DurationMs);
        // Some time after the deceleration the old spin may be abandoned, even mid-swing.
        if (sinceStart >= decelerationMs && sinceStart - decelerationMs > kAbandonSpinAfterMs) {
            StartCharge(lock, player, time);
            return;
        }
        // After the first moments of a spin even its own player's press rings.
        if (sinceStart > kOwnPressRingsAfterMs) busy = player;
    }
    // The player who owns the charge or spin (b - 1 modulo 2, with -1 counting as odd) is
    // ignored; everybody else hears the bell. With busy set to the player above, nobody owns it.
    const int owner = (busy - 1) & 1;
    if (player != owner) RingBell(lock, player, now);
}

void SpinEngine::StartCharge(const GameInputLock&, int player, std::uint32_t time) {
    m_BarMode = 0;
    g_mixPos.store(0, std::memory_order_relaxed);
    g_mixMode.store(MixSweep, std::memory_order_release);  // the sweep from its beginning
    m_PressStart = time;
    g_spinState.store(player + 1, std::memory_order_release);
}

void SpinEngine::RingBell(const GameInputLock&, int player, std::uint32_t now) {
    if (now - m_LastBell[player] <= kBellQuietMs) return;  // one bell per player per 101 ms
    m_LastBell[player] = now;
    const SoundClip& bell = g_soundClips[ClipError];
    AddOverlay(bell.samples, bell.count);
}

void SpinEngine::OnStart() {
    const GameInputLock lock = LockGameInput();
    const std::uint32_t now = GetTickCount();
    std::uint32_t back;
    if (g_spinState.load(std::memory_order_acquire) == Idle) {
        back = kStartCommandHoldMs;
        m_BarMode = 1;
    } else {
        back = static_cast<std::uint32_t>(m_DurationMs);  // as strong as the last spin
        m_BarMode = 2;
    }
    m_PressStart = now - back;
    g_spinState.store(Charging1, std::memory_order_release);
    StartSpinLocked(lock, 0, now, true, nullptr);
    // The bars of a Start are hidden or frozen and drain by themselves. Once they are empty
    // and follow the game again, player 0's bar must not reappear from the height it had when
    // the command came (which would happen if the spin kept it as its release height).
    m_ReleaseBar = 0;
}

void SpinEngine::OnStopPointer() {
    const GameInputLock lock = LockGameInput();
    g_spinState.store(Idle, std::memory_order_release);
    g_mixPos.store(0, std::memory_order_relaxed);
    g_mixMode.store(MixSilent, std::memory_order_release);
}

int SpinEngine::BarValue(int player, std::uint32_t now, int fullHeight) {
    if (player != 0 && player != 1) return 0;
    const GameInputLock lock = LockGameInput();
    const int other = 1 - player;
    std::int64_t n;
    const int state = g_spinState.load(std::memory_order_acquire);
    if (m_BarMode != 0) {
        // Hidden (1) or frozen (2) bars wait for the deceleration, then drain.
        n = m_BarMode == 2 ? m_BarHeight[player].load(std::memory_order_relaxed) : 0;
        if (now - m_PressStart > static_cast<std::uint32_t>(m_DurationMs)) {
            n -= kBarDrainPixelsPerFrame;
            if (n <= 0) {
                n = 0;
                if (m_BarHeight[other].load(std::memory_order_relaxed) == 0) m_BarMode = 0;
            }
        }
    } else if (state == player + 3) {
        // The spinning player's bar stands at the strength while the rotor decelerates, then
        // empties at the full height per 2000 ms.
        const auto left = static_cast<std::int32_t>(m_SpinEnd - now);
        if (left > 0)
            n = static_cast<std::int64_t>(fullHeight * m_Strength);
        else
            n = m_ReleaseBar + static_cast<std::int64_t>(left) * fullHeight / kFullChargeMs;
    } else if (state == player + 1) {
        // Charging: full after 2000 ms. A press stamped in the future shows nothing yet.
        std::int64_t held = static_cast<std::int32_t>(now - m_PressStart);
        if (held > kFullChargeMs) held = kFullChargeMs;
        n = held * fullHeight / kFullChargeMs;
    } else {
        n = m_BarHeight[player].load(std::memory_order_relaxed) - kBarDrainPixelsPerFrame;
    }
    // Never below 0, and never taller than the view (a bar kept from before the window shrank).
    if (n < 0) n = 0;
    if (n > fullHeight) n = fullHeight;
    return static_cast<int>(n);
}

bool SpinEngine::AdvanceSpin(std::uint32_t now, int player1Bar) {
    const GameInputLock lock = LockGameInput();
    if (!IsSpinning(g_spinState.load(std::memory_order_acquire))) return false;
    const SpinAngle at = MotionLaw(lock, now);
    if (at.swingEnded && !m_RestNoticed) {
        m_RestNoticed = true;
        SpinResult rest;
        rest.player = g_spinState.load(std::memory_order_relaxed) == Spinning2 ? 1 : 0;
        rest.fromStart = m_FromStart;
        rest.sections = m_SpinSections;
        rest.holdMs = m_HoldMs;
        rest.strength = m_Strength;
        rest.turns = m_Turns;
        rest.restAngle = at.angle;
        rest.section = SectionAt(at.angle, m_SpinSections);
        rest.time = now;
        m_Rest = rest;
    }
    if (at.swingEnded) {
        g_mixPos.store(0, std::memory_order_relaxed);
        g_mixMode.store(MixSilent, std::memory_order_release);  // the ticks stop
        // The spin ends once the second player's bar is empty; until then the rotor rests.
        if (player1Bar == 0) g_spinState.store(Idle, std::memory_order_release);
    }
    m_Angle.store(at.angle, std::memory_order_relaxed);
    return true;
}

}  // namespace wirbelix

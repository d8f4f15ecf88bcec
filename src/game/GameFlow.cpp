// The view's part of the game input: the star counts and the player keys.
#include <cstdint>

#include "game/GameView.h"
#include "platform/TickCount.h"
#include "spin/GameRules.h"

namespace wirbelix {

namespace {

int PlayerOfKey(int key) {
    if (key == kKeyF7) return 0;
    if (key == kKeyF8) return 1;
    return -1;
}

}  // namespace

void CWirbelixView::OnStarsUp(int player) {
    if ((player != 0 && player != 1) || m_StarLimit <= 0) return;
    m_Stars[player] = static_cast<std::uint8_t>((m_Stars[player] + 1) % m_StarLimit);
}

void CWirbelixView::OnStarsDown(int player) {
    if ((player != 0 && player != 1) || m_StarLimit <= 0) return;
    m_Stars[player] =
        static_cast<std::uint8_t>((m_Stars[player] + m_StarLimit - 1) % m_StarLimit);
}

void CWirbelixView::OnKeyDown(int key) { OnKeyDown(key, GetTickCount()); }

void CWirbelixView::OnKeyDown(int key, std::uint32_t time) {
    const int player = PlayerOfKey(key);
    if (player < 0) return;
    // The window system repeats the key-down while a key is held; only a repeat 8 s or more
    // after the press that was passed on counts as a new press.
    if (m_KeyDown[player] != 0 && time - m_KeyDown[player] < kKeyRepeatPressMs) return;
    m_KeyDown[player] = time;
    PlayerButtonDown(player, time);
}

void CWirbelixView::OnKeyUp(int key) { OnKeyUp(key, GetTickCount()); }

void CWirbelixView::OnKeyUp(int key, std::uint32_t time, std::uint32_t pressEarlierBy) {
    const int player = PlayerOfKey(key);
    if (player < 0) return;
    const std::uint32_t pressed = m_KeyDown[player];
    m_KeyDown[player] = 0;
    if (pressEarlierBy != 0 && pressed != 0)
        m_Engine.StartSpinAfterHold(player, pressed, pressEarlierBy, time);
    else
        StartSpin(player, time, false);
}

}  // namespace wirbelix

#include "remote/GamepadSource.h"

#include <atomic>

namespace wirbelix {

namespace {
std::atomic<GamepadSource*> g_source{nullptr};
}  // namespace

GamepadSource* SetGamepadSource(GamepadSource* source) { return g_source.exchange(source); }

GamepadSource* CurrentGamepadSource() { return g_source.load(); }

}  // namespace wirbelix

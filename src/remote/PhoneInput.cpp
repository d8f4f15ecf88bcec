#include "remote/PhoneInput.h"

#include <atomic>

#include "settings/RegistryKey.h"

namespace wirbelix {

namespace {
std::atomic<PhoneServer*> g_server{nullptr};
constexpr const char* kEnabledValue = "Enabled";
constexpr const char* kPortValue = "Port";
}  // namespace

PhoneServer* SetPhoneServer(PhoneServer* server) { return g_server.exchange(server); }

PhoneServer* CurrentPhoneServer() { return g_server.load(); }

PhoneSettings PhoneSettings::Load() {
    PhoneSettings settings;
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kPhonesKey, REG_MODE_READ)) return settings;
    std::int32_t value = 0;
    if (key.ReadDword(&value, kEnabledValue)) settings.enabled = value == 1;
    if (key.ReadDword(&value, kPortValue) && value >= 1024 && value <= 65535) settings.port = value;
    return settings;
}

bool PhoneSettings::Save() const {
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kPhonesKey, REG_MODE_CREATE)) return false;
    const bool a = key.WriteDword(enabled ? 1 : 0, kEnabledValue);
    const bool b = key.WriteDword(port, kPortValue);
    return a && b;
}

bool PhoneInput::Start() { return StartWith(PhoneSettings::Load()); }

bool PhoneInput::StartWith(const PhoneSettings& settings) {
    Stop();
    if (!settings.enabled) return false;
    PhoneServer* server = CurrentPhoneServer();
    if (!server) return false;
    if (!server->Start(target_, settings.port)) {
        failed_ = server;
        return false;
    }
    failed_ = nullptr;
    started_ = server;
    startedPort_ = settings.port;
    return true;
}

void PhoneInput::Stop() {
    if (!started_) return;
    started_->Stop();
    started_ = nullptr;
}

bool PhoneInput::Apply(const PhoneSettings& settings) {
    settings.Save();
    if (!settings.enabled) {
        Stop();
        failed_ = nullptr;
        return true;
    }
    if (started_ && startedPort_ == settings.port) return true;
    return StartWith(settings);
}

PhoneServerState PhoneInput::State() const {
    if (started_) return started_->State();
    PhoneServerState state;
    if (failed_) state.error = failed_->State().error;
    return state;
}

void PhoneInput::DisconnectAll() {
    if (started_) started_->DisconnectAll();
}

void PhoneInput::NewKey() {
    if (started_) started_->NewKey();
}

}  // namespace wirbelix

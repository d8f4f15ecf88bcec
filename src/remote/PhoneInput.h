// PhoneInput: phones as buzzers, an input source (InputSource.h). When the phones are switched
// on (PhoneSettings, off by default), Start starts the installed PhoneServer on the stored port
// reporting to the view's input target; each phone is one device of the box's rules there. The
// dialog switches the phones on and off, and reads the server's state, through this object.
//
// Settings: under "Software\Kivo\Wirbelix\Phones", "Enabled" (0 or 1) and "Port" (1024..65535;
// anything else reads as kPhoneDefaultPort).
//
// Thread contract: every member on the window thread, except State (any thread).
#pragma once

#include "remote/InputSource.h"
#include "remote/InputTarget.h"
#include "remote/PhoneServer.h"

namespace wirbelix {

inline constexpr const char* kPhonesKey = "Software\\Kivo\\Wirbelix\\Phones";
inline constexpr int kPhoneDefaultPort = 48023;

struct PhoneSettings {
    bool enabled = false;
    int port = kPhoneDefaultPort;

    // The stored settings, or the defaults where nothing valid is stored.
    static PhoneSettings Load();
    // Stores them; false when the store refused.
    bool Save() const;
};

class PhoneServer;

class PhoneInput final : public InputSource {
public:
    explicit PhoneInput(const InputTarget& target) : target_(target) {}
    ~PhoneInput() override { Stop(); }
    PhoneInput(const PhoneInput&) = delete;
    PhoneInput& operator=(const PhoneInput&) = delete;

    // Starts the installed server when the stored settings switch the phones on. False when
    // they are off, none is installed or it cannot run.
    bool Start() override;
    // Stops the server that Start started.
    void Stop() override;

    // Stores the settings and starts or stops the server to match; true when it runs as
    // asked (when switched on, a server that is running on another port starts anew).
    bool Apply(const PhoneSettings& settings);

    // The started server's state; not running (with the server's error, if it failed) when
    // none was started.
    PhoneServerState State() const;
    void DisconnectAll();
    void NewKey();

private:
    bool StartWith(const PhoneSettings& settings);

    const InputTarget& target_;
    PhoneServer* started_ = nullptr;  // window thread
    int startedPort_ = 0;
    PhoneServer* failed_ = nullptr;   // the server whose start failed last, for its error
};

}  // namespace wirbelix

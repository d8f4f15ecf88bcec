// PhoneSession: one phone's connection as the game sees it, without the network: the rules
// its messages pass (PhoneMessage.h) and the conversion of the page's times into the game's
// tick time.
//
// - Rules: a message longer than kPhoneMessageMax bytes, a malformed one, more than
//   kPhoneMessagesPerSecond messages within one second, a press, release or command before
//   the hello, a press or release from the lead's role and a command from a player's role each
//   close the connection (Receive returns Close; nothing of that message acts).
// - Buttons: a player's phone is one device of the input target (InputDevice, the box's
//   rules): its button is the player's function 0 or 1; the lead's command buttons are
//   functions 2..7, each a press and a release at the arrival time. A second press while held
//   and a release while not held are ignored.
// - Time: every ping's answer is one exchange of the phone's PhoneClock. A press is converted
//   with the best exchange's offset (before the first: as if it had arrived the moment it was
//   made), and that offset is kept until the release, which is converted with the same one, so
//   the hold the game sees is the hold on the phone, whatever the network did meanwhile. An
//   event converted to a time still ahead of the tick counter (the estimate is off by up to
//   half a round trip) waits until its time comes (Due); one more than kPhoneEarlyMaxMs ahead,
//   or a press more than kPhoneLateMaxMs behind, shows an estimate that is wrong (a clock that
//   jumped): the held offset is set anew so that event happens at its arrival. A release
//   converted before its press, or too far ahead, happens at its arrival.
// - Drop: when the connection goes, what waits happens at once and the held button is let go
//   at that moment (InputDevice::LetGo), as a gamepad pulled out does.
//
// Times: now is the tick counter (GetTickCount) when the message arrived; the session unwraps
// it into 64 bits. Page times are microseconds (PhoneMessage.h).
//
// Thread contract: an object belongs to one thread (the server's). Never fails; no system
// calls.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "remote/InputTarget.h"
#include "remote/PhoneClock.h"
#include "remote/PhoneMessage.h"

namespace wirbelix {

// More messages than this within one second close the connection.
inline constexpr int kPhoneMessagesPerSecond = 50;
// How far ahead of the tick counter a converted event may be and still wait for its time, ms.
inline constexpr std::int64_t kPhoneEarlyMaxMs = 250;
// How far behind its arrival a converted press may be, ms.
inline constexpr std::int64_t kPhoneLateMaxMs = 1000;
// How many pings wait for their answer; an answer to an older one is ignored.
inline constexpr int kPhonePingsKept = 8;

class PhoneSession {
public:
    enum class Verdict { Keep, Close };

    explicit PhoneSession(std::uint32_t now);

    // A message arrived at now. Appends the actions due at now to out (later ones wait for
    // Due); Close when the rules above close the connection.
    Verdict Receive(std::span<const std::uint8_t> bytes, std::uint32_t now, std::vector<RemoteAction>& out);

    // The next ping, to be sent at now; its stamp is kept for the answer.
    std::string Ping(std::uint32_t now);

    // Appends the waiting actions whose time has come at now, in order.
    void Due(std::uint32_t now, std::vector<RemoteAction>& out);
    // ms from now until the first waiting action is due, or nothing when none waits.
    std::optional<std::uint32_t> NextDue(std::uint32_t now) const;

    // The connection went at now: the waiting actions at now, then the held button let go.
    void Drop(std::uint32_t now, std::vector<RemoteAction>& out);

    bool Greeted() const { return greeted_; }
    PhoneRole Role() const { return role_; }
    const std::string& Name() const { return name_; }
    bool Held() const { return held_; }
    // The best recent exchange's round trip, us, or nothing before the first.
    std::optional<std::int64_t> RoundTripUs() const;
    // The best recent exchange's offset (page minus tick counter), us.
    std::optional<std::int64_t> OffsetUs() const;

private:
    std::int64_t Unwrap(std::uint32_t now);
    // page time (us) with the held offset, in unwrapped ms.
    std::int64_t Convert(std::int64_t pageTime) const;
    // Hands action to out at once when its time is not ahead of now, else keeps it waiting.
    void Schedule(const RemoteAction& action, std::int64_t nowMs, std::vector<RemoteAction>& out);
    void Press(std::int64_t pageTime, std::int64_t nowMs, std::vector<RemoteAction>& out);
    void Release(std::int64_t pageTime, std::int64_t nowMs, std::vector<RemoteAction>& out);
    bool OverRate(std::uint32_t now);

    std::int64_t tick_ = 0;         // the last now, unwrapped, ms
    std::uint32_t lastNow_ = 0;
    bool greeted_ = false;
    PhoneRole role_ = PhoneRole::FirstPlayer;
    std::string name_;
    InputDevice device_;
    PhoneClock clock_;
    bool held_ = false;
    std::int64_t holdOffset_ = 0;   // page minus unwrapped tick, us, from the press to the release
    std::int64_t pressLocal_ = 0;   // the held press, unwrapped ms
    std::deque<std::pair<std::int64_t, RemoteAction>> waiting_;  // unwrapped ms, in order
    std::uint32_t arrivals_[kPhoneMessagesPerSecond] = {};       // a ring of arrival times
    int arrivalCount_ = 0, arrivalNext_ = 0;
    struct SentPing {
        std::uint32_t seq = 0;
        std::int64_t stamp = 0;  // us
        bool used = false;
    };
    SentPing pings_[kPhonePingsKept];
    std::uint32_t nextSeq_ = 1;
};

}  // namespace wirbelix

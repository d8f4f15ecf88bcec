// PhoneMessage: the messages a phone's page sends to the phone server, parsed from the bytes
// of one WebSocket text message.
//
// Each message is one line of ASCII words separated by single spaces, with no line end:
//   "H <role> <name>"     hello: role 0 (first player), 1 (second player) or 2 (the
//                          "Spielleitung", the game's lead); name 1..32 bytes of UTF-8 without
//                          control characters (it may hold spaces), shown in the phone list
//   "D <time>"            the button went down at the page's time
//   "U <time>"            the button went up at the page's time
//   "Q <seq> <t2> <t3>"   the answer to the server's ping number seq: the page's time when the
//                          ping arrived (t2) and when this answer was sent (t3)
//   "C <function>"        a command button of the lead: the remote box's function 2..7
//                          (InputTarget.h: start, stop the pointer, stars down and up)
// Times are the page's clock in whole microseconds (performance.timeOrigin plus the event's
// time stamp), decimal, 1..16 digits; seq is 1..9 digits. Anything else, or a message longer
// than kPhoneMessageMax bytes, is malformed.
//
// The server's messages to the page are made here too: "P <seq>", a ping the page answers at
// once with "Q".
//
// Thread contract: pure functions, any thread. No allocation beyond the name; never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wirbelix {

// The longest message a phone may send, bytes; a longer one closes its connection.
inline constexpr std::size_t kPhoneMessageMax = 256;
// The longest name a phone may give, bytes.
inline constexpr std::size_t kPhoneNameMax = 32;

// What a phone plays: one player's button or the lead's command buttons.
enum class PhoneRole { FirstPlayer = 0, SecondPlayer = 1, Lead = 2 };

struct PhoneMessage {
    enum class Kind { Hello, Press, Release, Pong, Command };
    Kind kind = Kind::Hello;
    PhoneRole role = PhoneRole::FirstPlayer;  // Hello
    std::string name;                         // Hello
    std::int64_t time = 0;                    // Press, Release: page time, us
    std::uint32_t seq = 0;                    // Pong
    std::int64_t received = 0;                // Pong: t2, page time, us
    std::int64_t sent = 0;                    // Pong: t3, page time, us
    int function = 0;                         // Command: 2..7
};

// The message in bytes, or nothing when it is malformed or longer than kPhoneMessageMax.
std::optional<PhoneMessage> ParsePhoneMessage(std::span<const std::uint8_t> bytes);

// The server's ping number seq, as sent to the page.
std::string FormatPhonePing(std::uint32_t seq);

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace wirbelix

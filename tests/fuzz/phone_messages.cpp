// Fuzzes the phone messages and a phone's session with arbitrary bytes at arbitrary times.
//
// Checked on every input:
// - the parser accepts nothing longer than the limit and hands out only fields in range (a
//   role 0..2, a function 2..7, a name within its length);
// - a well-formed message made from the input's numbers parses back to the same fields;
// - a session fed the input as messages at drawn times never hands the game a player outside
//   0..1 or a command outside the box's, never more releases than presses for its player, and
//   after a drop holds nothing and has nothing waiting.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/PhoneMessage.h"
#include "remote/PhoneSession.h"

namespace {

using wirbelix::PhoneMessage;
using wirbelix::RemoteAction;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "phone_messages: %s\n", what);
        std::abort();
    }
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void CheckFields(const std::string& text) {
    const auto message = wirbelix::ParsePhoneMessage(Bytes(text));
    if (!message) return;
    Check(text.size() <= wirbelix::kPhoneMessageMax, "a message over the limit was accepted");
    Check(static_cast<int>(message->role) >= 0 && static_cast<int>(message->role) <= 2, "role out of range");
    Check(message->name.size() <= wirbelix::kPhoneNameMax, "name too long");
    if (message->kind == PhoneMessage::Kind::Command)
        Check(message->function >= 2 && message->function <= 7, "function out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    // A well-formed message round-trips.
    {
        const auto time = input.ConsumeIntegralInRange<std::int64_t>(0, 9'999'999'999'999'999);
        const auto seq = input.ConsumeIntegralInRange<std::uint32_t>(0, 999'999'999);
        const std::string t = std::to_string(time);
        auto press = wirbelix::ParsePhoneMessage(Bytes("D " + t));
        Check(press && press->time == time, "a press did not parse back");
        auto pong = wirbelix::ParsePhoneMessage(Bytes("Q " + std::to_string(seq) + " " + t + " " + t));
        Check(pong && pong->seq == seq && pong->received == time && pong->sent == time,
              "an answer did not parse back");
    }

    std::uint32_t now = input.ConsumeIntegral<std::uint32_t>();
    wirbelix::PhoneSession session(now);
    std::vector<RemoteAction> out;
    int held[2] = {};
    auto account = [&] {
        for (const RemoteAction& a : out) {
            if (a.kind == RemoteAction::Kind::ButtonDown || a.kind == RemoteAction::Kind::ButtonUp) {
                Check(a.player == 0 || a.player == 1, "player out of range");
                held[a.player] += a.kind == RemoteAction::Kind::ButtonDown ? 1 : -1;
                Check(held[a.player] >= 0 && held[a.player] <= 1, "release without press or press twice");
            } else if (a.kind == RemoteAction::Kind::Command) {
                bool known = false;
                for (int c : wirbelix::kRemoteButtonCommands) known = known || (c != 0 && c == a.command);
                Check(known, "a command the box does not have");
            }
        }
        out.clear();
    };
    while (input.remaining_bytes() > 0) {
        now += input.ConsumeIntegralInRange<std::uint32_t>(0, 2000);
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                session.Ping(now);
                break;
            case 1:
                session.Due(now, out);
                break;
            default: {
                const std::string text = input.ConsumeRandomLengthString(300);
                CheckFields(text);
                if (session.Receive(Bytes(text), now, out) == wirbelix::PhoneSession::Verdict::Close) {
                    session.Drop(now, out);
                    account();
                    Check(held[0] == 0 && held[1] == 0 && !session.Held() && !session.NextDue(now),
                          "a dropped session still holds");
                    return 0;
                }
            }
        }
        account();
    }
    session.Drop(now, out);
    account();
    Check(held[0] == 0 && held[1] == 0, "a dropped session still holds");
    return 0;
}

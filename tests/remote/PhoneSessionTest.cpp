#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "remote/PhoneSession.h"

namespace wirbelix {
namespace {

using Kind = RemoteAction::Kind;

// A session whose phone clock is the tick counter's plus kPhone (us), driven message by message
// at tick times the test chooses.
class PhoneSessionTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kPhone = 1'765'000'000'000'000;
    static constexpr std::uint32_t kStart = 0xFFFF'F000u;  // the tick counter wraps during the tests

    PhoneSession::Verdict Send(std::string_view text, std::uint32_t now) {
        return session.Receive({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, now, out);
    }
    // The page's time of tick t (us), off by skew us.
    static std::string PageTime(std::uint32_t t, std::int64_t skew = 0) {
        return std::to_string(kPhone + (static_cast<std::int64_t>(t - kStart) + kStart) * 1000 + skew);
    }
    // One exchange: the ping sent at t, taking up ms to the phone and down ms back.
    void Exchange(std::uint32_t t, std::uint32_t up, std::uint32_t down) {
        const std::string ping = session.Ping(t);
        const std::string seq = ping.substr(2);
        const std::string at = PageTime(t + up);
        ASSERT_EQ(Send("Q " + seq + " " + at + " " + at, t + up + down), PhoneSession::Verdict::Keep);
    }

    PhoneSession session{kStart};
    std::vector<RemoteAction> out;
};

TEST_F(PhoneSessionTest, TheHoldIsTheHoldOnThePhoneWhateverTheDelays) {
    ASSERT_EQ(Send("H 1 Zweite", kStart), PhoneSession::Verdict::Keep);
    // Asymmetric exchanges: the best one puts the phone's clock (30 - 2) / 2 = 14 ms behind.
    Exchange(kStart + 10, 60, 40);
    Exchange(kStart + 500, 2, 30);
    ASSERT_EQ(*session.RoundTripUs(), 32000);

    // Pressed at kStart + 1000, arrives 5 ms later; released 1200 ms later, arrives after 140 ms.
    const std::uint32_t down = kStart + 1000, up = down + 1200;
    Send("D " + PageTime(down), down + 5);
    // The estimate puts the press 14 ms after it happened: it waits until then.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(session.NextDue(down + 5), 9u);
    session.Due(down + 14, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::ButtonDown);
    EXPECT_EQ(out[0].player, 1);
    EXPECT_EQ(out[0].time, down + 14);

    // A better exchange during the hold changes the estimate but not this hold.
    Exchange(kStart + 1500, 1, 1);
    EXPECT_EQ(*session.OffsetUs(), kPhone);
    Send("U " + PageTime(up), up + 140);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].kind, Kind::ButtonUp);
    EXPECT_EQ(out[1].time - out[0].time, 1200u);

    // The next press uses the better estimate.
    out.clear();
    Send("D " + PageTime(up + 3000), up + 3020);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].time, up + 3000);
}

TEST_F(PhoneSessionTest, WithoutAnExchangeThePressCountsFromItsArrival) {
    Send("H 0 Erste", kStart);
    Send("D " + PageTime(kStart + 100), kStart + 130);
    Send("U " + PageTime(kStart + 700), kStart + 760);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, kStart + 130);
    EXPECT_EQ(out[1].time, kStart + 730);
}

TEST_F(PhoneSessionTest, AnEstimateThatCannotBeIsSetAnewAtThePress) {
    Send("H 0 Erste", kStart);
    Exchange(kStart, 2, 2);
    struct Case {
        const char* name;
        std::int64_t skew;  // the page clock's jump since the exchange, us
    } cases[] = {{"ahead by a second", 1'000'000}, {"behind by a minute", -60'000'000}};
    std::uint32_t t = kStart + 1000;
    for (const auto& c : cases) {
        out.clear();
        Send("D " + PageTime(t, c.skew), t + 10);
        Send("U " + PageTime(t + 400, c.skew), t + 420);
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[0].time, t + 10) << c.name;
        EXPECT_EQ(out[1].time, t + 410) << c.name;
        t += 1000;
    }
}

TEST_F(PhoneSessionTest, AReleaseBeforeItsPressOrFarAheadHappensAtItsArrival) {
    Send("H 0 Erste", kStart);
    Exchange(kStart, 1, 1);
    Send("D " + PageTime(kStart + 100), kStart + 102);
    Send("U " + PageTime(kStart + 50), kStart + 300);
    Send("D " + PageTime(kStart + 1000), kStart + 1002);
    Send("U " + PageTime(kStart + 9000), kStart + 1500);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].time, kStart + 300);
    EXPECT_EQ(out[3].time, kStart + 1500);
}

TEST_F(PhoneSessionTest, ADropLetsGoAtOnceOfWhatIsHeldOrWaits) {
    Send("H 0 Erste", kStart);
    Exchange(kStart, 0, 20);  // the estimate puts the phone's clock 10 ms behind
    Send("D " + PageTime(kStart + 100), kStart + 100);
    ASSERT_TRUE(out.empty());  // waits for kStart + 110
    session.Drop(kStart + 103, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, Kind::ButtonDown);
    EXPECT_EQ(out[1].kind, Kind::ButtonUp);
    EXPECT_EQ(out[1].time, kStart + 103);
    EXPECT_FALSE(session.Held());
    EXPECT_FALSE(session.NextDue(kStart + 103));

    out.clear();
    session.Drop(kStart + 200, out);  // nothing held: nothing to let go
    EXPECT_TRUE(out.empty());
}

TEST_F(PhoneSessionTest, TheLeadGivesCommandsAndOnlyTheLead) {
    Send("H 2 Spielleitung", kStart);
    ASSERT_EQ(Send("C 2", kStart + 10), PhoneSession::Verdict::Keep);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Command);
    EXPECT_EQ(out[0].command, cmd::kStart);
    Send("C 2", kStart + 50);  // a bounce, as on the box
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(Send("D " + PageTime(kStart + 300), kStart + 300), PhoneSession::Verdict::Close);
}

TEST_F(PhoneSessionTest, TheRulesCloseTheConnection) {
    struct Case {
        const char* name;
        std::vector<std::string> messages;  // the last one closes
    } cases[] = {
        {"a press before the hello", {"D 5"}},
        {"a command before the hello", {"C 2"}},
        {"a command from a player", {"H 0 Erste", "C 3"}},
        {"malformed", {"H 0 Erste", "D 5 6"}},
        {"oversized", {"H 0 Erste", "H 0 " + std::string(300, 'a')}},
        {"binary junk", {std::string("\x00\xff\x81", 3)}},
    };
    for (const auto& c : cases) {
        PhoneSession fresh{kStart};
        std::vector<RemoteAction> actions;
        for (std::size_t k = 0; k < c.messages.size(); ++k) {
            const auto& m = c.messages[k];
            const auto verdict =
                fresh.Receive({reinterpret_cast<const std::uint8_t*>(m.data()), m.size()}, kStart, actions);
            EXPECT_EQ(verdict, k + 1 == c.messages.size() ? PhoneSession::Verdict::Close : PhoneSession::Verdict::Keep)
                << c.name;
        }
        EXPECT_TRUE(actions.empty()) << c.name;
    }
}

TEST_F(PhoneSessionTest, MoreThanFiftyMessagesASecondClose) {
    Send("H 0 Erste", kStart);
    for (int k = 1; k < kPhoneMessagesPerSecond; ++k)
        ASSERT_EQ(Send("Q 77 1 1", kStart + 10 * k), PhoneSession::Verdict::Keep) << k;
    // Fifty within one second so far; one more 999 ms after the first closes, 1000 ms does not.
    PhoneSession copy = session;
    EXPECT_EQ(Send("Q 77 1 1", kStart + 1000), PhoneSession::Verdict::Keep);
    session = copy;
    EXPECT_EQ(Send("Q 77 1 1", kStart + 999), PhoneSession::Verdict::Close);
}

TEST_F(PhoneSessionTest, ANewHelloChangesTheRoleAndLetsGoOfTheOld) {
    Send("H 0 Erste", kStart);
    Send("D " + PageTime(kStart + 10), kStart + 10);
    Send("H 1 Zweite", kStart + 500);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].kind, Kind::ButtonUp);
    EXPECT_EQ(out[1].player, 0);
    EXPECT_EQ(session.Role(), PhoneRole::SecondPlayer);
    EXPECT_EQ(session.Name(), "Zweite");
}

}  // namespace
}  // namespace wirbelix

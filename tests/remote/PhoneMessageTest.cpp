#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "remote/PhoneMessage.h"

namespace wirbelix {
namespace {

using namespace std::literals;

std::optional<PhoneMessage> Parse(std::string_view text) {
    return ParsePhoneMessage({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(PhoneMessage, ParsesEachKindWithItsFields) {
    auto hello = Parse("H 2 Anna's Handy");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->kind, PhoneMessage::Kind::Hello);
    EXPECT_EQ(hello->role, PhoneRole::Lead);
    EXPECT_EQ(hello->name, "Anna's Handy");

    auto umlaut = Parse("H 0 J\xc3\xbcrgen");
    ASSERT_TRUE(umlaut);
    EXPECT_EQ(umlaut->name, "J\xc3\xbcrgen");

    auto press = Parse("D 1734567890123456");
    ASSERT_TRUE(press);
    EXPECT_EQ(press->kind, PhoneMessage::Kind::Press);
    EXPECT_EQ(press->time, 1734567890123456);

    auto release = Parse("U 0");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->kind, PhoneMessage::Kind::Release);
    EXPECT_EQ(release->time, 0);

    auto pong = Parse("Q 999999999 1000 1250");
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->kind, PhoneMessage::Kind::Pong);
    EXPECT_EQ(pong->seq, 999999999u);
    EXPECT_EQ(pong->received, 1000);
    EXPECT_EQ(pong->sent, 1250);

    auto command = Parse("C 7");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind, PhoneMessage::Kind::Command);
    EXPECT_EQ(command->function, 7);
}

TEST(PhoneMessage, RejectsMalformedMessages) {
    const std::string_view cases[] = {
        "", "D", "D ", "D  5", "D 5 ", "D -5", "D +5", "D 5x", "D 12345678901234567" /* 17 digits */,
        "d 5", "X 5", "D5", "D\t5", "D 5\n", "D 5\0"sv,
        "H 3 Name", "H 0", "H 0 ", "H 0Name", "H x Name",
        "H 0 \x01name", "H 0 name\x7f", "H 0 \xc3", "H 0 \xc0\x80", "H 0 \xed\xa0\x80" /* surrogate */,
        "H 0 123456789012345678901234567890123" /* 33 bytes */,
        "Q 1 2", "Q 1 2 3 4", "Q 1234567890 2 3", "Q  1 2 3",
        "C 1", "C 8", "C 22", "C start",
    };
    for (const auto text : cases) EXPECT_FALSE(Parse(text)) << '"' << text << '"';
}

TEST(PhoneMessage, RejectsMoreThanTheLimitWhateverItHolds) {
    std::string name = "H 0 " + std::string(kPhoneNameMax, 'a');
    EXPECT_TRUE(Parse(name));
    std::string longest(kPhoneMessageMax, 'x');
    EXPECT_FALSE(Parse(longest));
    std::string tooLong = "D " + std::string(kPhoneMessageMax, '1');
    EXPECT_FALSE(Parse(tooLong));
}

TEST(PhoneMessage, FormatsThePing) {
    EXPECT_EQ(FormatPhonePing(42), "P 42");
}

}  // namespace
}  // namespace wirbelix

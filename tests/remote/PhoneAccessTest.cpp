#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "remote/PhoneAccess.h"

namespace wirbelix {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

TEST(PhoneAccess, OnlyThePageAndItsConnectionBehindTheKey) {
    const struct {
        std::string target;
        PhoneRequest expected;
    } cases[] = {
        {"/" + kKey, PhoneRequest::Page},
        {"/" + kKey + "/ws", PhoneRequest::Socket},
        {"/", PhoneRequest::Forbidden},
        {"", PhoneRequest::Forbidden},
        {"/" + kKey + "/", PhoneRequest::Forbidden},
        {"/" + kKey + "?a", PhoneRequest::Forbidden},
        {"/" + kKey + "/ws?a", PhoneRequest::Forbidden},
        {"/" + kKey + "/../x", PhoneRequest::Forbidden},
        {"/" + kKey.substr(0, 31) + "e", PhoneRequest::Forbidden},
        {"/0123456789ABCDEF0123456789ABCDEF", PhoneRequest::Forbidden},
        {"//" + kKey, PhoneRequest::Forbidden},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyPhoneRequest(c.target, kKey), c.expected) << c.target;
    // No key at all lets nothing in.
    EXPECT_EQ(ClassifyPhoneRequest("/", ""), PhoneRequest::Forbidden);
    EXPECT_EQ(ClassifyPhoneRequest("//ws", ""), PhoneRequest::Forbidden);
}

TEST(PhoneAccess, AConnectionIsSortedByItsWholeFirstLine) {
    const std::string line = "GET /" + kKey + "/ws HTTP/1.1\r\n";
    auto sort = [](const std::string& head) {
        return ClassifyPhoneRequestStart({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()}, kKey);
    };
    EXPECT_EQ(sort(line + "Host: x\r\n"), PhoneRequestStart::Socket);
    EXPECT_EQ(sort(line), PhoneRequestStart::Socket);
    // Undecided until a line end, whether or not the bytes so far match.
    EXPECT_EQ(sort(line.substr(0, 20)), PhoneRequestStart::Undecided);
    EXPECT_EQ(sort("GET /zzzz"), PhoneRequestStart::Undecided);
    EXPECT_EQ(sort("GET /" + kKey + " HTTP/1.1\r\n"), PhoneRequestStart::Other);
    EXPECT_EQ(sort("GET /" + kKey + "/ws HTTP/1.0\r\n"), PhoneRequestStart::Other);
    EXPECT_EQ(sort("get /" + kKey + "/ws HTTP/1.1\r\n"), PhoneRequestStart::Other);
    EXPECT_EQ(sort("GET /" + kKey + "/ws HTTP/1.1\n"), PhoneRequestStart::Other);
    EXPECT_EQ(sort(std::string(kPhoneRequestPeek, 'A')), PhoneRequestStart::Other);
}

TEST(PhoneAccess, OnlyTheLocalNetworksAreLetIn) {
    const struct {
        std::vector<std::uint8_t> address;
        bool local;
    } cases[] = {
        {{127, 0, 0, 1}, true}, {{127, 200, 1, 1}, true}, {{10, 1, 2, 3}, true},
        {{172, 16, 0, 1}, true}, {{172, 31, 255, 255}, true}, {{172, 32, 0, 1}, false}, {{172, 15, 0, 1}, false},
        {{192, 168, 1, 20}, true}, {{192, 169, 1, 20}, false}, {{169, 254, 3, 4}, true},
        {{8, 8, 8, 8}, false}, {{100, 64, 0, 1}, false}, {{0, 0, 0, 0}, false}, {{255, 255, 255, 255}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 0, 5}, true},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 8, 8, 4, 4}, false},
        {{0xfd, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
        {{0xfe, 0xc0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{127, 0, 0}, false},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const auto b : c.address) text += std::to_string(b) + ".";
        EXPECT_EQ(IsLocalNetworkAddress(c.address), c.local) << text;
    }
}

TEST(PhoneAccess, TheKeyIsTheRandomBytesInHex) {
    std::uint8_t random[kPhoneKeyBytes];
    for (std::size_t i = 0; i < kPhoneKeyBytes; ++i) random[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ(FormatPhoneKey(random), "00112233445566778899aabbccddeeff");
}

}  // namespace
}  // namespace wirbelix

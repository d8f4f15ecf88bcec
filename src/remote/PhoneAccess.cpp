#include "remote/PhoneAccess.h"

namespace wirbelix {

namespace {

// Equal in time independent of where the texts differ.
bool SameKey(std::string_view a, std::string_view key) {
    if (a.size() != key.size() || key.size() != kPhoneKeyDigits) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ key[i]);
    return diff == 0;
}

bool IsLocalIpv4(const std::uint8_t* a) {
    return a[0] == 127 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168) ||
           (a[0] == 169 && a[1] == 254);
}

}  // namespace

std::string FormatPhoneKey(std::span<const std::uint8_t, kPhoneKeyBytes> random) {
    static const char kDigits[] = "0123456789abcdef";
    std::string key;
    for (const std::uint8_t b : random) {
        key += kDigits[b >> 4];
        key += kDigits[b & 15];
    }
    return key;
}

PhoneRequest ClassifyPhoneRequest(std::string_view target, std::string_view key) {
    if (target.size() < 1 + kPhoneKeyDigits || target[0] != '/') return PhoneRequest::Forbidden;
    if (!SameKey(target.substr(1, kPhoneKeyDigits), key)) return PhoneRequest::Forbidden;
    const std::string_view rest = target.substr(1 + kPhoneKeyDigits);
    if (rest.empty()) return PhoneRequest::Page;
    if (rest == "/ws") return PhoneRequest::Socket;
    return PhoneRequest::Forbidden;
}

PhoneRequestStart ClassifyPhoneRequestStart(std::span<const std::uint8_t> head, std::string_view key) {
    std::size_t end = 0;
    while (end < head.size() && head[end] != '\n') ++end;
    if (end == head.size()) return head.size() < kPhoneRequestPeek ? PhoneRequestStart::Undecided : PhoneRequestStart::Other;
    const std::string expected = "GET /" + std::string(key) + "/ws HTTP/1.1\r\n";
    if (end + 1 != expected.size() || key.size() != kPhoneKeyDigits) return PhoneRequestStart::Other;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(head[i] ^ expected[i]);
    return diff == 0 ? PhoneRequestStart::Socket : PhoneRequestStart::Other;
}

bool IsLocalNetworkAddress(std::span<const std::uint8_t> a) {
    if (a.size() == 4) return IsLocalIpv4(a.data());
    if (a.size() != 16) return false;
    bool zeroTen = true;
    for (int i = 0; i < 10; ++i) zeroTen = zeroTen && a[i] == 0;
    if (zeroTen && a[10] == 0xFF && a[11] == 0xFF) return IsLocalIpv4(a.data() + 12);  // ::ffff:a.b.c.d
    bool loopback = zeroTen && a[10] == 0 && a[11] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0 && a[15] == 1;
    return loopback || (a[0] & 0xFE) == 0xFC || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80);
}

}  // namespace wirbelix

// PhoneAccess: who may reach the phone server and what it serves, without the network.
//
// The server serves exactly two things, both behind the access key (128 random bits, written
// as 32 lower-case hexadecimal digits, new at every start of the server): the page at
// "/<key>" and the page's WebSocket connection at "/<key>/ws". A connection is sorted by its
// first line before anything else reads it: the WebSocket's goes to the WebSocket handshake,
// every other to the HTTP server, which serves the page and refuses the rest. Every other path, a path with
// a wrong key and any query or fragment are refused (403), so no file and nothing else is
// ever served. Keys are compared in constant time.
//
// Only peers on the local networks are let in: loopback (127.0.0.0/8, ::1), the private ranges
// (10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, fc00::/7) and link-local addresses
// (169.254.0.0/16, fe80::/10); an IPv6 address that maps an IPv4 one counts as that.
//
// Thread contract: pure functions, any thread; never fail.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wirbelix {

// The key's length in bytes and in hexadecimal digits.
inline constexpr std::size_t kPhoneKeyBytes = 16;
inline constexpr std::size_t kPhoneKeyDigits = 2 * kPhoneKeyBytes;

// The key for 16 random bytes.
std::string FormatPhoneKey(std::span<const std::uint8_t, kPhoneKeyBytes> random);

enum class PhoneRequest { Forbidden, Page, Socket };

// What a request for target (the request line's path, with any query) asks for, given key.
PhoneRequest ClassifyPhoneRequest(std::string_view target, std::string_view key);

// What the first bytes a client sent on a connection make of it: its WebSocket connection when
// the first line is exactly "GET /<key>/ws HTTP/1.1" (CR LF), compared in constant time; a
// request for the HTTP server otherwise; undecided while no line end has come and fewer than
// kPhoneRequestPeek bytes have (so how long the server waits tells nothing about the key).
enum class PhoneRequestStart { Undecided, Socket, Other };
inline constexpr std::size_t kPhoneRequestPeek = 512;
PhoneRequestStart ClassifyPhoneRequestStart(std::span<const std::uint8_t> head, std::string_view key);

// True for the local networks' addresses above; address is 4 bytes (IPv4) or 16 (IPv6),
// network order. Anything else is false.
bool IsLocalNetworkAddress(std::span<const std::uint8_t> address);

}  // namespace wirbelix

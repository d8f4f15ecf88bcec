#include "remote/PhoneMessage.h"

#include <string_view>

namespace wirbelix {

namespace {

// Reads a decimal number of 1..maxDigits digits ending at the end of text or at a space, and
// moves text past it (and past the space).
std::optional<std::int64_t> TakeNumber(std::string_view& text, std::size_t maxDigits) {
    std::size_t n = 0;
    std::int64_t value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        if (++n > maxDigits) return std::nullopt;
        value = value * 10 + (text[n - 1] - '0');
    }
    if (n == 0) return std::nullopt;
    if (n < text.size()) {
        if (text[n] != ' ') return std::nullopt;
        ++n;
        if (n == text.size()) return std::nullopt;  // a trailing space
    }
    text.remove_prefix(n);
    return value;
}

constexpr std::size_t kTimeDigits = 16;
constexpr std::size_t kSeqDigits = 9;

}  // namespace

bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t c = bytes[i];
        std::size_t extra;
        std::uint32_t value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, value = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, value = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, value = c & 0x07u;
        } else {
            return false;
        }
        if (bytes.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            value = (value << 6) | (bytes[i + k] & 0x3Fu);
        }
        static constexpr std::uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<PhoneMessage> ParsePhoneMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3 || bytes.size() > kPhoneMessageMax || bytes[1] != ' ') return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const char letter = text[0];
    text.remove_prefix(2);
    PhoneMessage message;
    switch (letter) {
        case 'H': {
            if (text.size() < 3 || text[0] < '0' || text[0] > '2' || text[1] != ' ') return std::nullopt;
            message.kind = PhoneMessage::Kind::Hello;
            message.role = static_cast<PhoneRole>(text[0] - '0');
            const auto name = bytes.subspan(4);
            if (name.size() > kPhoneNameMax || !IsValidUtf8(name)) return std::nullopt;
            for (const std::uint8_t c : name)
                if (c < 0x20 || c == 0x7F) return std::nullopt;
            message.name.assign(text.substr(2));
            return message;
        }
        case 'D':
        case 'U': {
            const auto time = TakeNumber(text, kTimeDigits);
            if (!time || !text.empty()) return std::nullopt;
            message.kind = letter == 'D' ? PhoneMessage::Kind::Press : PhoneMessage::Kind::Release;
            message.time = *time;
            return message;
        }
        case 'Q': {
            const auto seq = TakeNumber(text, kSeqDigits);
            if (!seq || text.empty()) return std::nullopt;
            const auto received = TakeNumber(text, kTimeDigits);
            if (!received || text.empty()) return std::nullopt;
            const auto sent = TakeNumber(text, kTimeDigits);
            if (!sent || !text.empty()) return std::nullopt;
            message.kind = PhoneMessage::Kind::Pong;
            message.seq = static_cast<std::uint32_t>(*seq);
            message.received = *received;
            message.sent = *sent;
            return message;
        }
        case 'C': {
            if (text.size() != 1 || text[0] < '2' || text[0] > '7') return std::nullopt;
            message.kind = PhoneMessage::Kind::Command;
            message.function = text[0] - '0';
            return message;
        }
        default:
            return std::nullopt;
    }
}

std::string FormatPhonePing(std::uint32_t seq) {
    return "P " + std::to_string(seq);
}

}  // namespace wirbelix

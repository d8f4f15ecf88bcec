#include "platform/NumberParse.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace wirbelix {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

int PrefixBase(char c) {
    switch (c) {
        case 'x': case 'X': return 16;
        case 'o': case 'O': return 8;
        case 'b': case 'B': return 2;
        case 'd': case 'D': return 10;
        default: return 0;
    }
}

}  // namespace

std::int64_t ParseNumber(std::string_view text, std::size_t* consumed) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int base = 10;
    if (i + 2 < text.size() && text[i] == '0' && PrefixBase(text[i + 1]) != 0 &&
        DigitValue(text[i + 2]) < PrefixBase(text[i + 1])) {
        base = PrefixBase(text[i + 1]);
        i += 2;
    }
    // Unsigned arithmetic: an over-long number wraps instead of overflowing.
    std::uint64_t value = 0;
    std::size_t firstDigit = i;
    while (i < text.size() && DigitValue(text[i]) < base) {
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(DigitValue(text[i]));
        ++i;
    }
    if (i == firstDigit) {
        if (consumed) *consumed = 0;
        return 0;
    }
    if (consumed) *consumed = i;
    if (negative) value = ~value + 1;
    return static_cast<std::int64_t>(value);
}

double ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::chars_format format = std::chars_format::general;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        format = std::chars_format::hex;
        i += 2;
    }
    // from_chars takes no sign of its own after ours, as atof would not.
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0.0;
    // A number is short; the copy may turn the first comma into a point.
    std::string number(text.substr(i, 400));
    const std::size_t comma = number.find(',');
    if (comma != std::string::npos && number.find('.') > comma) number[comma] = '.';
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives an infinity as with atof; too small, the zero it is nearest to.
        const bool tiny = std::string_view(number).find_first_of("eEpP") != std::string::npos &&
                          number.find('-', 1) != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc{}) {
        // "0x" without hex digits reads as the 0 before the letter; anything else as no number.
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string FormatDecimal(double value, int significantDigits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
    return std::string(buffer, result.ptr);
}

}  // namespace wirbelix

// The routines that read numbers typed or stored as text (pivot and section texts of the
// picture dialog, the COM-port box, resource numbers; the revolutions and the rotor offset,
// floating-point settings) and write floating-point numbers as text. None depends on the
// process's locale: a German locale neither changes what is written nor loses what is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wirbelix {

// Reads an integer from the start of text: leading blanks (spaces and tabs), an optional minus
// sign, then an optional base prefix "0x", "0o", "0b" or "0d" (either case; base 16, 8, 2, 10,
// decimal without a prefix), then digits of that base. Reading stops at the first character
// that is not a digit of the base; text without digits gives 0. A prefix not followed by a
// digit of its base reads as the number 0 (the "0" before the letter). Values beyond 64 bits
// wrap round rather than overflow. If consumed is given, it receives the count of characters
// read (0 when no digit was found).
std::int64_t ParseNumber(std::string_view text, std::size_t* consumed = nullptr);

// Reads a floating-point number from the start of text as the C library's atof does in the
// "C" locale (leading white space, a sign, decimal or "0x" hexadecimal notation with an
// exponent, "inf", "nan"), except that a decimal comma is read as a decimal point when no point
// comes before it, as a German user types it: "7,5" gives 7.5. Text without a number gives 0;
// a value beyond the range of double gives an infinity.
double ParseDecimal(std::string_view text);

// The number as printf's "%g" with the given significant digits writes it in the "C" locale:
// 5.0 gives "5", 2.5 gives "2.5", always with a point.
std::string FormatDecimal(double value, int significantDigits = 6);

}  // namespace wirbelix

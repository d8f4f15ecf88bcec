// The number rules of the picture dialog ("Neues Bild erstellen"): how the view's picture
// settings become the dialog's texts when it opens, and how the texts the user leaves in it
// become numbers again when it is confirmed. Invalid entries never fail: they are masked,
// clamped or replaced. Everything here is free of any window system.
//
// Units: pivots in pixels of their picture, the rotor offset in 1/131072 turn, the revolutions
// as turns of a full-strength spin.
//
// Thread contract: plain functions without shared state; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pictures/PictureChoice.h"
#include "spin/GameRules.h"

namespace wirbelix {

// Pivots keep their low 13 bits, so they lie in 0..8191.
inline constexpr int kPivotMask = 0x1FFF;
// The rotor offset keeps its low 17 bits: one whole turn.
inline constexpr int kOffsetMask = 0x1FFFF;
// Units of 1/131072 turn per degree, and degrees per unit (180 / 65536).
inline constexpr double kOffsetUnitsPerDegree = 364.0888888888889;
inline constexpr double kDegreesPerOffsetUnit = 0.00274658203125;
// The limits of sections and revolutions, and their checks, are the game's (GameRules.h).

// The dialog's texts: two paths and seven numbers as the user sees them.
struct PictureTexts {
    std::string imagePath, rotorPath;
    std::string imageX, imageY, rotorX, rotorY;
    std::string sections, offset, revolutions;
};

// ---- Opening: numbers to texts ------------------------------------------------------------

// The offset (AND 0x1FFFF) as degrees, in the shortest text that ParseOffsetDegrees reads back
// as the same offset, so that a dialog confirmed unchanged stores what it was given: 10922
// gives "30", 32768 "90", 8192 "22.5", 44782 "123", 120150 (typed as -30) "-30". Independent
// of the process's locale: the decimal point is always ".".
std::string FormatOffsetDegrees(int offset);
// The revolutions as "%g" ("5", "2.5"), always with ".".
std::string FormatRevolutions(double revolutions);
// Pivots and sections as "%i"; the offset and revolutions as above.
PictureTexts FormatPictureTexts(const PictureChoice& choice);

// ---- Confirming: texts to numbers ---------------------------------------------------------

// A pivot text read with ParseNumber (decimal, or 0x/0o/0b, with a minus) AND 0x1FFF.
int ParsePivot(std::string_view text);
// A sections text read the same way; below 2 gives 6, above 12 gives 12.
int ParseSections(std::string_view text);
// A number of degrees (read as the revolutions are, so "22,5" is 22.5), times
// 364.0888888888889, truncated toward zero, AND 0x1FFFF: -30 gives 120150, 90 gives 32768.
// Text without a number, and infinities, give 0.
int ParseOffsetDegrees(std::string_view text);
// The revolutions text as a floating-point number read as atof would (leading blanks, a sign,
// decimal or hexadecimal notation), whatever the locale, with "." or a German decimal comma
// ("7,5" gives 7.5); text without a number gives 0. No range check here: see CheckRevolutions.
double ParseRevolutions(std::string_view text);
// The dialog's numbers from its texts (paths as they are; revolutions unchecked, as the view
// checks them when it takes them over).
PictureChoice ParsePictureTexts(const PictureTexts& texts);

// ---- The OK button's path check -------------------------------------------------------------

// Whether the confirm question must be asked for a path: it is not empty and does not name an
// existing regular file (a directory or a missing path counts as not a file).
bool NeedsPathWarning(const std::string& path);

// The two questions and their caption.
namespace texts {
inline constexpr char kInvalidBackground[] = "Bitte ein gültiges Hintergrundbild auswählen !\n\nTrotzdem übernehmen ?";
inline constexpr char kInvalidRotor[] = "Bitte ein gültiges Rotorbild auswählen !\n\nTrotzdem übernehmen ?";
inline constexpr char kWarningCaption[] = "Warnung";
}  // namespace texts

}  // namespace wirbelix

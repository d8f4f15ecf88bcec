#include "pictures/PictureDialogRules.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <sys/stat.h>

#include "platform/NumberParse.h"

namespace wirbelix {

namespace {

std::string FormatInt(int value) { return std::to_string(value); }

}  // namespace

std::string FormatOffsetDegrees(int offset) {
    const int units = offset & kOffsetMask;
    // The texts that read back as this offset are the degrees in [units, units + 1) / 364.09, or
    // that less a whole turn when typed negative (reading truncates toward zero). The shortest
    // text is sought from the middle of either range with ever more decimals; three always do,
    // as a unit is 0.0027 degrees.
    const double middles[] = {(units + 0.5) * kDegreesPerOffsetUnit,
                              (units - (kOffsetMask + 1) - 0.5) * kDegreesPerOffsetUnit};
    std::string text;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        for (double middle : middles) {
            char buffer[64];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, middle, std::chars_format::fixed, decimals);
            text.assign(buffer, result.ptr);
            if (ParseOffsetDegrees(text) == units) return text;
        }
    }
    return text;
}

std::string FormatRevolutions(double revolutions) { return FormatDecimal(revolutions); }

PictureTexts FormatPictureTexts(const PictureChoice& c) {
    return PictureTexts{c.imagePath,          c.rotorPath,           FormatInt(c.imageX),
                        FormatInt(c.imageY),  FormatInt(c.rotorX),   FormatInt(c.rotorY),
                        FormatInt(c.sections), FormatOffsetDegrees(c.offset), FormatRevolutions(c.revolutions)};
}

int ParsePivot(std::string_view text) { return static_cast<int>(ParseNumber(text) & kPivotMask); }

int ParseSections(std::string_view text) { return CheckSections(ParseNumber(text)); }

double ParseRevolutions(std::string_view text) { return ParseDecimal(text); }

int ParseOffsetDegrees(std::string_view text) {
    const double units = ParseRevolutions(text) * kOffsetUnitsPerDegree;
    if (!std::isfinite(units)) return 0;
    // Truncated toward zero, then the low 17 bits of its two's complement: the remainder of a
    // whole number of turns, taken on the double so that huge entries stay defined.
    const auto whole = static_cast<std::int64_t>(std::fmod(std::trunc(units), 131072.0));
    return static_cast<int>(whole & kOffsetMask);
}

PictureChoice ParsePictureTexts(const PictureTexts& t) {
    PictureChoice c;
    c.imagePath = t.imagePath;
    c.rotorPath = t.rotorPath;
    c.imageX = ParsePivot(t.imageX);
    c.imageY = ParsePivot(t.imageY);
    c.rotorX = ParsePivot(t.rotorX);
    c.rotorY = ParsePivot(t.rotorY);
    c.sections = ParseSections(t.sections);
    c.offset = ParseOffsetDegrees(t.offset);
    c.revolutions = ParseRevolutions(t.revolutions);
    return c;
}

bool NeedsPathWarning(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    return stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode);
}

}  // namespace wirbelix

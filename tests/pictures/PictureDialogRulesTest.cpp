// The picture dialog's number rules: texts shown when it opens and numbers taken when it is
// confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "GermanLocale.h"
#include "pictures/PictureDialogRules.h"
#include "shell/SettingsFixture.h"

namespace wirbelix {
namespace {

TEST(PictureDialogRules, PivotsKeepTheirLow13Bits) {
    const struct {
        const char* text;
        int pivot;
    } cases[] = {
        {"514", 514}, {"0", 0},        {"8191", 8191}, {"8192", 0},  {"0x1FF", 511}, {"0b101", 5},
        {"0o17", 15}, {"-1", 8191},    {"  42px", 42}, {"", 0},      {"abc", 0},     {"10000", 10000 & 0x1FFF},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePivot(c.text), c.pivot) << '"' << c.text << '"';
}

TEST(PictureDialogRules, SectionsBelowTwoBecomeSixAboveTwelveTwelve) {
    const struct {
        const char* text;
        int sections;
    } cases[] = {
        {"1", 6}, {"13", 12}, {"0x0A", 10}, {"2", 2}, {"12", 12}, {"0", 6}, {"-5", 6}, {"", 6}, {"999", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSections(c.text), c.sections) << '"' << c.text << '"';
}

TEST(PictureDialogRules, OffsetDegreesBecomeUnitsOfATurnAndWrap) {
    const struct {
        const char* text;
        int offset;
    } cases[] = {
        {"-30", 120150}, {"90", 32768}, {"30", 10922}, {"0", 0},      {"360", 0},   {"359.99", 131068},
        {"", 0},         {"x", 0},      {"720.5", 182}, {"1e300", 0}, {"inf", 0},   {"-0.001", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseOffsetDegrees(c.text), c.offset) << '"' << c.text << '"';
}

// The offset is shown so that the dialog, confirmed unchanged, stores the same offset, with no
// more digits than that takes.
TEST(PictureDialogRules, OffsetShowsTheShortestDegreesThatReadBackTheSame) {
    const struct {
        int offset;
        const char* text;
    } cases[] = {
        {10922, "30"}, {32768, "90"}, {8192, "22.5"}, {44782, "123"}, {0, "0"}, {364, "1"},
        {120150, "-30"},         // as typed: 330 would read back one unit less
        {131071, "359.999"},     // the last unit of the turn
        {131072 + 32768, "90"},  // only the low 17 bits count
        {-98304, "90"},          // a negative stored offset is the same turn
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOffsetDegrees(c.offset), c.text) << c.offset;
    int longest = 0;
    for (int offset = 0; offset <= kOffsetMask; ++offset) {
        const std::string text = FormatOffsetDegrees(offset);
        ASSERT_EQ(ParseOffsetDegrees(text), offset) << text;
        const std::size_t point = text.find('.');
        if (point != std::string::npos) longest = std::max(longest, int(text.size() - point - 1));
    }
    EXPECT_LE(longest, 3);
}

TEST(PictureDialogRules, RevolutionsOutsideTwoToTwentyBecomeFive) {
    const struct {
        const char* text;
        double read, taken;
    } cases[] = {
        {"25", 25, 5.0},    {"1", 1, 5.0},     {"2", 2, 2.0},         {"20", 20, 20},  {"20.5", 20.5, 5.0},
        {"7.5", 7.5, 7.5},  {"", 0, 5.0},      {"  3x", 3, 3},        {"+4", 4, 4},    {"0x10", 16, 16},
        {"-3", -3, 5.0},    {"1e1", 10, 10},   {"abc", 0, 5.0},       {"0x", 0, 5.0},
    };
    for (const auto& c : cases) {
        const double read = ParseRevolutions(c.text);
        EXPECT_EQ(read, c.read) << '"' << c.text << '"';
        EXPECT_EQ(CheckRevolutions(read), c.taken) << '"' << c.text << '"';
    }
    EXPECT_EQ(CheckRevolutions(std::nan("")), 5.0);
}

// A German user's program shows the same texts and reads a decimal comma as a point.
TEST(PictureDialogRules, NumbersAreTheSameUnderAGermanLocaleAndACommaCounts) {
    const test::GermanLocale german;
    ASSERT_TRUE(german.active()) << "scripts/setup generates de_DE.UTF-8";
    EXPECT_EQ(FormatRevolutions(7.5), "7.5");
    EXPECT_EQ(FormatOffsetDegrees(8192), "22.5");
    const struct {
        const char* text;
        double revolutions;
        int offset;
    } cases[] = {
        {"7.5", 7.5, 2730}, {"7,5", 7.5, 2730}, {" 22,5 ", 22.5, 8192}, {"-30,0", -30, 120150}, {"1,5e1", 15, 5461},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseRevolutions(c.text), c.revolutions) << '"' << c.text << '"';
        EXPECT_EQ(ParseOffsetDegrees(c.text), c.offset) << '"' << c.text << '"';
    }
}

TEST(PictureDialogRules, TextsRoundTripThroughTheDialog) {
    PictureChoice choice;
    choice.imagePath = "/pictures/dial.png";
    choice.rotorPath = "/pictures/pointer.png";
    choice.imageX = 514;
    choice.imageY = 513;
    choice.rotorX = 59;
    choice.rotorY = 391;
    choice.sections = 8;
    choice.offset = 32768;
    choice.revolutions = 2.5;
    const PictureTexts texts = FormatPictureTexts(choice);
    EXPECT_EQ(texts.imageX, "514");
    EXPECT_EQ(texts.rotorY, "391");
    EXPECT_EQ(texts.sections, "8");
    EXPECT_EQ(texts.offset, "90");
    EXPECT_EQ(texts.revolutions, "2.5");
    const PictureChoice back = ParsePictureTexts(texts);
    EXPECT_EQ(back.imagePath, choice.imagePath);
    EXPECT_EQ(back.rotorPath, choice.rotorPath);
    EXPECT_EQ(back.imageX, 514);
    EXPECT_EQ(back.imageY, 513);
    EXPECT_EQ(back.rotorX, 59);
    EXPECT_EQ(back.rotorY, 391);
    EXPECT_EQ(back.sections, 8);
    EXPECT_EQ(back.offset, 32768);
    EXPECT_EQ(back.revolutions, 2.5);
}

class PathWarningTest : public SettingsFixture {};

TEST_F(PathWarningTest, OnlyAnExistingRegularFileOrNoPathPasses) {
    const std::string file = dir() + "/picture.png";
    std::ofstream(file) << "x";
    EXPECT_FALSE(NeedsPathWarning(""));
    EXPECT_FALSE(NeedsPathWarning(file));
    EXPECT_TRUE(NeedsPathWarning(dir()));
    EXPECT_TRUE(NeedsPathWarning(dir() + "/missing.png"));
}

}  // namespace
}  // namespace wirbelix

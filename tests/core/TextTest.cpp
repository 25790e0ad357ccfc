// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace velmora::core {
namespace {

// The products differ from the decimal values in the last binary digits (37*0.1 is
// 3.7000000000000002), so keeping 15 significant digits gives "3.7". Trailing zeros and the point
// are dropped, and -0.0 prints without its sign.
TEST(Text, GeneralFormatKeepsFifteenDigitsAndDropsZeros) {
    struct Case { double value; const char* text; };
    for (const Case& c : {Case{37 * 0.1, "3.7"}, Case{3 * 0.1, "0.3"}, Case{10 * 0.1, "1"},
                          Case{0.0, "0"}, Case{100 * 0.1, "10"}, Case{15 * 0.1, "1.5"},
                          Case{2.0, "2"}, Case{-0.0, "0"}, Case{1234567 * 0.1, "123456.7"}}) {
        EXPECT_EQ(formatGeneral(c.value), c.text) << c.value;
    }
}

// CommaLocale switches to a decimal-comma locale while it lives, if one is installed; the result
// must still use a point, and large values use the e+ exponent form.
TEST(Text, GeneralFormatTakesAPointInEveryLocale) {
    // The C library's own number formatting follows LC_NUMERIC, which a window program sets.
    const test::CommaLocale comma;
    if (!comma.active()) GTEST_LOG_(INFO) << "no locale with a decimal comma is installed; checked in C";
    EXPECT_EQ(formatGeneral(37 * 0.1), "3.7");
    EXPECT_EQ(formatGeneral(0.045), "0.045");
    EXPECT_EQ(formatGeneral(1e20), "1e+20");
}

// Text that is a whole number after rounding halves to even (2.5 to 2, 3.5 to 4, -1.5 to -2) gives
// that number. Surrounding blanks and a plus sign are accepted; empty text, trailing characters
// such as ";", values out of int range, inf and nan give nullopt.
TEST(Text, WholeNumbersRoundHalvesToEven) {
    struct Case { const char* text; std::optional<int> number; };
    for (const Case& c : {Case{"37", 37}, Case{" 5 ", 5}, Case{"2.5", 2}, Case{"3.5", 4}, Case{"-1.5", -2},
                          Case{"+7", 7}, Case{"", std::nullopt}, Case{"abc", std::nullopt},
                          Case{"5;", std::nullopt}, Case{"1e99", std::nullopt}, Case{"inf", std::nullopt},
                          Case{"nan", std::nullopt}}) {
        EXPECT_EQ(parseWholeNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

// containsNoCase takes the text first and the part second; an empty part is always found, and a
// longer part never is.
TEST(Text, CaseInsensitiveComparisons) {
    EXPECT_TRUE(containsNoCase("CORE", "cor"));
    EXPECT_TRUE(containsNoCase("anything", ""));
    EXPECT_FALSE(containsNoCase("COR", "core"));
    EXPECT_TRUE(equalsNoCase("\xC9t\xC9", "\xE9T\xE9"));  // windows-1252 accented capitals fold too
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_EQ(compareNoCase("ARM.fbi", "arm.FBI"), 0);
}

TEST(Text, UpperUndoesFold) {
    EXPECT_EQ(upper("hovercraft Air 2"), "HOVERCRAFT AIR 2");
    // windows-1252: the accented small letters get their capitals; the division sign and
    // the sharp s, which has no capital, stay.
    EXPECT_EQ(upper("j\xE4ger \xF7 \xDF \xFE"), "J\xC4GER \xF7 \xDF \xDE");
    // For these small letters fold undoes upper, so the pair round-trips.
    EXPECT_EQ(fold(upper("\xE0\xE9\xFEz")), "\xE0\xE9\xFEz");
}

// Every capital of windows-1252 with its small letter; every other byte folds to itself.
TEST(Text, FoldingKnowsEveryLetterPairOfWindows1252) {
    std::vector<std::pair<int, int>> pairs = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
    for (int c = 'A'; c <= 'Z'; ++c)
        pairs.emplace_back(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) pairs.emplace_back(c, c + 32);
    }
    std::array<bool, 256> paired{};
    for (const auto& [capital, small] : pairs) {
        const std::string big(1, static_cast<char>(capital));
        const std::string little(1, static_cast<char>(small));
        EXPECT_EQ(fold(big), little) << std::hex << capital;
        EXPECT_EQ(upper(little), big) << std::hex << small;
        EXPECT_TRUE(equalsNoCase("x" + big + "y", "X" + little + "Y")) << std::hex << capital;
        // Marking both bytes of each pair lets the second loop check every other byte value, from
        // 0 to 255, for identity.
        paired[static_cast<std::size_t>(capital)] = paired[static_cast<std::size_t>(small)] = true;
    }
    for (int c = 0; c < 256; ++c) {
        if (paired[static_cast<std::size_t>(c)]) continue;
        const std::string alone(1, static_cast<char>(c));
        EXPECT_EQ(fold(alone), alone) << std::hex << c;
        EXPECT_EQ(upper(alone), alone) << std::hex << c;
    }
    // A name with them matches in the other case.
    EXPECT_EQ(compareNoCase("\x8A\x8C\x8E\x9F.fbi", "\x9A\x9C\x9E\xFF.FBI"), 0);
}

// bareValue removes the last character whatever it is; only empty text gives nullopt, while ";"
// gives an empty string.
TEST(UnitDefinition, BareValueDropsTheLastCharacterWhateverItIs) {
    EXPECT_EQ(bareValue("ARM;"), "ARM");
    EXPECT_EQ(bareValue("ARM"), "AR");  // no semicolon: the real last character goes
    EXPECT_EQ(bareValue(";"), "");
    EXPECT_EQ(bareValue(""), std::nullopt);
}

// The check is true when the last four characters are ".fbi" in any case, so ".fbi" alone
// qualifies and a further suffix does not.
TEST(UnitDefinition, FbiTestLooksAtTheLastFourCharacters) {
    struct Case { const char* name; bool unit; };
    for (const Case& c : {Case{"ABC.FBI", true}, Case{"abc.fbi", true}, Case{"abc.Fbi", true},
                          Case{"abc.fbi.bak", false}, Case{"abc.fb", false}, Case{"fbi", false},
                          Case{".fbi", true}, Case{"abc.tdf", false}}) {
        EXPECT_EQ(isUnitDefinitionName(c.name), c.unit) << c.name;
    }
}

TEST(UnitDefinition, PicturePathFollowsTheFileName) {
    EXPECT_EQ(unitPicturePath("ABC.FBI"), "\\unitpics\\ABC.pcx");
    EXPECT_EQ(unitPicturePath("armcom.fbi"), "\\unitpics\\armcom.pcx");
}

}  // namespace
}  // namespace velmora::core

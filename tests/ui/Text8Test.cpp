// SPDX-License-Identifier: GPL-3.0-or-later
// The window's windows-1252 texts: the program's own table, both ways.
#include "ui/Text8.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace velmora::ui {
namespace {

// Every byte value 0 to 255 goes in once. The result must have exactly 256 characters, one per
// byte, and to8bit must give back the same string. So the table maps one-to-one over the whole
// range, with no byte lost or merged with another.
TEST(Text8, EveryByteComesBackAsItWas) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    const QString text = toQt(bytes);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(to8bit(text), bytes);
}

TEST(Text8, TheBytesWhereWindows1252IsNotLatin1) {
    // The groups in bytes and in text line up one for one, space for space. For example, \x80
    // pairs with the euro sign and \x85 with the ellipsis, so the same pair of strings checks both
    // directions.
    const std::string bytes = "\x80 \x91\x92 \x93\x94 \x96 \x97 \x8A\x8C\x8E\x9F \x9A\x9C\x9E\xFF \x85 \x99";
    const QString text = QStringLiteral(u"€ ‘’ “” – — ŠŒŽŸ šœžÿ … ™");
    EXPECT_EQ(toQt(bytes), text);
    EXPECT_EQ(to8bit(text), bytes);
    // Latin-1's own letters are the same bytes.
    EXPECT_EQ(toQt("J\xE4ger \xC9"), QStringLiteral(u"Jäger É"));
    EXPECT_EQ(to8bit(QStringLiteral(u"Jäger É")), "J\xE4ger \xC9");
}

TEST(Text8, ACharacterWithoutAByteIsOneQuestionMark) {
    // U+0100 and U+4E2D have no byte in the table. Each becomes a single '?', and the letters
    // around them are kept.
    EXPECT_EQ(to8bit(QStringLiteral(u"a\u0100b\u4E2Dc")), "a?b?c");
    // The emoji takes two UTF-16 units in the QString, yet it yields one '?', not two.
    EXPECT_EQ(to8bit(QString::fromUtf8("x\xF0\x9F\x98\x80y")), "x?y");  // two UTF-16 units
    EXPECT_EQ(to8bit(QString(QChar(0xD800))), "?");                     // half of one
}

TEST(Text8, NumbersAreShownTheUsersWay) {
    // The default locale is saved here and set back at the end, so tests that follow do not run
    // under US English.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(shownDecimal("0.25"), "0,25");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(shownDecimal("0.25"), "0.25");
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace velmora::ui

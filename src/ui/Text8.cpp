// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Text8.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <array>
#include <cstdint>

namespace velmora::ui {
namespace {

// The characters of windows-1252's bytes 0x80 to 0x9F, the only ones that differ from Latin-1.
// Its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of
// the same number, as Windows reads them, so every byte comes back as it was. The program's own
// table: Qt has no windows-1252 codec in every build (its Windows builds may lack ICU).
constexpr std::array<char16_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The windows-1252 byte of `c`, or "?" when it has none.
char byteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
        if (kHighCharacters[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString toQt(std::string_view text8) {
    QString text;
    text.reserve(static_cast<qsizetype>(text8.size()));
    for (const char c : text8) {
        const auto byte = static_cast<unsigned char>(c);
        text += QChar(byte >= 0x80 && byte < 0xA0 ? kHighCharacters[static_cast<std::size_t>(byte - 0x80)]
                                                  : char16_t{byte});
    }
    return text;
}

char localeDecimalSeparator() {
    const QString separator = QLocale().decimalPoint();
    return separator.size() == 1 && separator[0].unicode() < 128 ? static_cast<char>(separator[0].unicode())
                                                                 : '.';
}

std::string shownDecimal(std::string number) {
    const char separator = localeDecimalSeparator();
    for (char& c : number) {
        if (c == '.') c = separator;
    }
    return number;
}

std::string to8bit(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane takes two UTF-16 units and is one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        bytes += byteOf(c.unicode());
    }
    return bytes;
}

// The file system's own text of a path: the bytes on Linux, which Qt names files with; UTF-8 on
// Windows, where Qt's 8-bit file names are in the user's code page and would lose every letter
// outside it. A path from Qt takes the system's separators there, so that messages naming it
// read "C:\Games\TA\rev31.gp3", not "C:/Games/TA\rev31.gp3".
QString pathToQt(const std::filesystem::path& path) {
    if constexpr (platform::kWindows) return QString::fromStdString(platform::pathText(path));
    return QFile::decodeName(QByteArray::fromStdString(platform::pathText(path)));
}

std::filesystem::path pathFromQt(const QString& path) {
    if constexpr (platform::kWindows) return platform::textPath(QDir::toNativeSeparators(path).toStdString());
    return platform::textPath(QFile::encodeName(path).toStdString());
}

}  // namespace velmora::ui

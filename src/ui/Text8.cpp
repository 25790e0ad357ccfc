// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Text8.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velmora::ui {

QString toQt(std::string_view text8) {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid()) return QString::fromLatin1(text8.data(), static_cast<qsizetype>(text8.size()));
    return decoder.decode(QByteArrayView(text8.data(), static_cast<qsizetype>(text8.size())));
}

char localeDecimalSeparator() {
    const QString separator = QLocale().decimalPoint();
    return separator.size() == 1 && separator[0].unicode() < 128 ? static_cast<char>(separator[0].unicode()) : '.';
}

std::string shownDecimal(std::string number) {
    const char separator = localeDecimalSeparator();
    for (char& c : number) {
        if (c == '.') c = separator;
    }
    return number;
}

std::string to8bit(const QString& text) {
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    return bytes.toStdString();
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

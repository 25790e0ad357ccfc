// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Text8.h"

#include "platform/Paths.h"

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

std::string to8bit(const QString& text) {
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    return bytes.toStdString();
}

// The file system's own text of a path (bytes on Linux, UTF-8 on Windows), as Qt names files.
QString pathToQt(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(platform::pathText(path)));
}

std::filesystem::path pathFromQt(const QString& path) {
    return platform::textPath(QFile::encodeName(path).toStdString());
}

}  // namespace velmora::ui

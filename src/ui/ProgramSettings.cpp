// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramSettings.h"

#include <QSettings>

#include <memory>

namespace velmora::ui::ProgramSettings {
namespace {

// The function-local static keeps the test file name for the whole run; while it is empty, open
// uses the user's settings.
QString& testFile() {
    static QString file;
    return file;
}

// Each call opens the store afresh in INI form. In user scope, both the organisation name and the
// application name are kApplication.
std::unique_ptr<QSettings> open() {
    if (!testFile().isEmpty()) return std::make_unique<QSettings>(testFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
}

// The stored spelling of `name` among `names`, or `name` itself when none matches.
QString storedSpelling(const QStringList& names, const QString& name) {
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    }
    return name;
}

// Finds the group spelled like `section`, then the key spelled like `key` within it. Reading
// "color"/"bc" therefore finds an entry stored as "Color/BC", and a new entry is written with the
// caller's spelling.
QString storedKey(QSettings& settings, const QString& section, const QString& key) {
    const QString group = storedSpelling(settings.childGroups(), section);
    settings.beginGroup(group);
    const QString stored = storedSpelling(settings.childKeys(), key);
    settings.endGroup();
    return group + "/" + stored;
}

}  // namespace

QString get(const QString& section, const QString& key, const QString& defaultValue) {
    auto settings = open();
    return settings->value(storedKey(*settings, section, key), defaultValue).toString();
}

int getInt(const QString& section, const QString& key, int defaultValue) {
    bool ok = false;
    // The empty default turns a missing entry into "", which fails toInt, as does text like "abc";
    // " 42 " gives 42 after trimming.
    const int value = get(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool save(const QString& section, const QString& key, const QString& value) {
    auto settings = open();
    settings->setValue(storedKey(*settings, section, key), value);
    // sync writes at once, so status reflects this write.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString fileName() { return open()->fileName(); }

void useFileForTests(const QString& iniFile) { testFile() = iniFile; }

}  // namespace velmora::ui::ProgramSettings

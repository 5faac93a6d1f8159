#pragma once
// How other regional settings read a setting this run read by a guess
// (SettingReadByGuess, core/Settings.h): a settings file of 8-bit lines
// that does not name its code page, vlt.ini or the per-user store, was
// written under regional settings this run can only guess at. A path that
// names no file here may name one under the settings that wrote it.
#include <QList>
#include <QString>

#include <optional>

// How a value read by a guess reads under the regional settings of the
// other common code pages (platform::CommonAnsiCodePages), each reading
// that differs from this run's once, in the order of that list; none for a
// value that was not read by a guess.
struct SettingReading {
    int codePage = 0;
    QString value;
};
QList<SettingReading> SettingOtherReadings(const QString& key);

// For a value read by a guess that names no file here (a recent or last
// network): the first other reading that names a file that exists, which
// the regional settings of its code page find; none when no common code
// page names one, and the file is gone.
std::optional<SettingReading> SettingFileUnderOtherSettings(const QString& key);

// For a value read by a guess that names no file here: a path Qt can open
// (through an alias folder, platform/NativeNames.h) to the file whose name
// is the value's own bytes, as an older system wrote them, when such a file
// exists; none otherwise. The bytes are those of a reading that gives them
// back whole, this run's first.
std::optional<QString> SettingFileByItsBytes(const QString& key);

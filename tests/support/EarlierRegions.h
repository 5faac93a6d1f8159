#pragma once
// Regional settings an earlier run may have had: the code page it wrote its
// 8-bit files in, and a folder spelled in letters only that page holds (of
// the three), so that a file read by the wrong page shows it.
#include "platform/SettingsText.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

struct EarlierRegion {
    const char* name;
    int codePage;
    const char* locale;   // the regional settings that wrote the file
    QString folder;
};

inline const EarlierRegion kEarlierRegions[] = {
    {"1250", 1250, "pl_PL.UTF-8", QStringLiteral("użytkownik/sieć")},
    {"1251", 1251, "ru_RU.UTF-8", QStringLiteral("иван/сеть")},
    {"932", 932, "ja_JP.UTF-8", QStringLiteral("ユーザー/ネット")},
};

// `text` as a run of the region wrote it: in its code page, which holds it.
inline QByteArray WrittenBy(const EarlierRegion& region, const QString& text) {
    bool fits = false;
    const QByteArray bytes = platform::EncodeCodePage(text, region.codePage, &fits);
    EXPECT_TRUE(fits) << region.name << " cannot hold " << text.toStdString();
    return bytes;
}

} // namespace testsupport

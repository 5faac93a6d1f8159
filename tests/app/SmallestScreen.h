#pragma once
// The smallest screen the program is meant for, 1024 x 768, as the one
// screen of the offscreen platform. That platform's screen is 800 x 600
// unless told otherwise, and a window bounds its first size by the
// screen's. The platform reads its screens from a file named after its own
// name ("offscreen:configfile=..."), so the name is set as the test program
// starts, before the test entry makes the application. Under any other
// platform (a run under X) nothing is changed.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

namespace smallestscreen {

// A test program built for a larger screen and font (a user who set 120 dpi
// on a 1280 x 1024 screen) is given them by its build.
#ifndef VLT_TEST_SCREEN_WIDTH
#define VLT_TEST_SCREEN_WIDTH 1024
#endif
#ifndef VLT_TEST_SCREEN_HEIGHT
#define VLT_TEST_SCREEN_HEIGHT 768
#endif
#ifndef VLT_TEST_FONT_DPI
#define VLT_TEST_FONT_DPI 96
#endif
constexpr int kScreenWidth_px = VLT_TEST_SCREEN_WIDTH;
constexpr int kScreenHeight_px = VLT_TEST_SCREEN_HEIGHT;
constexpr int kFontDpi = VLT_TEST_FONT_DPI;

inline QTemporaryFile& ScreenFile() {
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vlt-screen-XXXXXX.json"));
    return file;
}

// True when the offscreen platform was given the smallest screen.
inline const bool kSmallestScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return false;
    QTemporaryFile& file = ScreenFile();
    if (!file.open()) return false;
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("Smallest")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), kScreenWidth_px},
                             {QStringLiteral("height"), kScreenHeight_px},
                             {QStringLiteral("logicalDpi"), kFontDpi},
                             {QStringLiteral("logicalBaseDpi"), 96},
                             {QStringLiteral("dpr"), 1}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    file.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
    // A larger font as a user sets it: the fonts at that resolution, the
    // windows not scaled.
    if (kFontDpi != 96) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    return true;
}();

} // namespace smallestscreen

#pragma once
// What the imagery tests share: a GeoTIFF of colour blocks written by
// gdal_translate, its colours read back by gdallocationinfo, and a picture
// window test with a loopback stand-in of the services, whose request log
// the tests read.
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "pictures/PictureGeoRef.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/imagery/BlankPicture.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace imagerytest {

// picturetest::blocks() of the size, saved as `folder`/source.png and given
// the area's corners in EPSG:4326 by gdal_translate as `folder`/source.tif.
// The GeoTIFF's path, or "" when it could not be made.
inline QString WriteBlocksGeoTiff(const QString& folder, const picturetest::PictureArea& a, int block_px) {
    const QString png = folder + QStringLiteral("/source.png");
    const QString tif = folder + QStringLiteral("/source.tif");
    if (!picturetest::blocks(a.width_px, a.height_px, block_px).save(png, "PNG")) return {};
    const int rc = testsupport::RunProgram(
        QStringLiteral("gdal_translate"),
        {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:4326"), QStringLiteral("-a_ullr"),
         QString::number(a.west), QString::number(a.north), QString::number(a.east), QString::number(a.south), png,
         tif});
    return rc == 0 ? tif : QString();
}

// The GeoTIFF's colour at a place, as gdallocationinfo reads it (asked once
// per file and place for the whole run).
inline QRgb GdalColourAt(const QString& tif, double lon, double lat) {
    static QHash<QString, QRgb> known;
    const QString lonText = QString::number(lon, 'f', 6), latText = QString::number(lat, 'f', 6);
    const QString key = tif + QLatin1Char('|') + lonText + QLatin1Char(',') + latText;
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    QByteArray out;
    testsupport::RunProgram(QStringLiteral("gdallocationinfo"),
                            {QStringLiteral("-valonly"), QStringLiteral("-wgs84"), tif, lonText, latText}, &out);
    const QList<QByteArray> v = out.trimmed().split('\n');
    if (v.size() < 3) return 0;
    return known[key] = qRgb(v[0].trimmed().toInt(), v[1].trimmed().toInt(), v[2].trimmed().toInt());
}

// The largest difference of one colour channel.
inline int ChannelDifference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

// A picture window test against a loopback stand-in: every message is kept
// in m_messages and answered 1, each test logs the stand-in's requests in a
// folder of its own, merges copy the colours unchanged, and everything the
// test changed in the download engine is undone at the end.
class ImageryServerTest : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        rendertest::PictureWindowTest::SetUp();
        ASSERT_TRUE(m_work.isValid());
        m_log = m_work.filePath(QStringLiteral("requests.log"));
        ImagerySettings& imagery = programSettings().imagery;
        imagery.MergeContrast = 1.0f;
        imagery.MergeBrightness = 1.0f;
        CloseInternet();
        SetMessageResponder([this](const QString& text, int) {
            m_messages << text;
            return 1;
        });
    }
    void TearDown() override {
        SetMessageResponder({});
        internet::SetTestHostOverride(QString());
        internet::SetDownloadLimits({});
        CloseInternet();
        m_server.reset();
        rendertest::PictureWindowTest::TearDown();
    }

    // Every imagery source caches into a folder of the test (mode 1: kept).
    void cacheEverySource() {
        ImagerySettings& imagery = programSettings().imagery;
        for (int s = 0; s < ImagerySource::Count; ++s) {
            imagery.cachePath[s] = m_work.filePath(QStringLiteral("cache") + QString::number(s));
            QDir().mkpath(imagery.cachePath[s]);
            imagery.saveMode[s] = 1;
        }
    }

    // Starts servers/`script` with the arguments; every host the program
    // names is sent there.
    void startServer(const QString& script, const QStringList& args) {
        m_server = std::make_unique<testsupport::LoopbackServer>();
        ASSERT_TRUE(m_server->start(script, args)) << m_server->error().toStdString();
        internet::SetTestHostOverride(m_server->url(QString()));
    }

    // The stand-in's log: one request a line.
    QStringList requests() const {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_work;
    QString m_log;
    std::unique_ptr<testsupport::LoopbackServer> m_server;
    QStringList m_messages;
};

// The scene of the tile and single-image tests: a GeoTIFF of 8 x 8 blocks of
// 1/8 degree over 45..46 N, 74..73 W, and a north-up picture of 400 pixels
// inside it.
namespace blockdegree {

inline constexpr picturetest::PictureArea kSource{-74.0f, 45.0f, -73.0f, 46.0f, 512, 512};
inline constexpr int kBlock_px = 64;
inline constexpr int kPicture_px = 400;
inline constexpr float kWest = -73.9f, kEast = -73.1f, kSouth = 45.1f, kNorth = 45.9f;
inline constexpr picturetest::PictureArea kPicture{kWest, kSouth, kEast, kNorth, kPicture_px, kPicture_px};

// Block centres on the picture: the picture's pixel there against the
// GeoTIFF's colour; the largest channel difference.
inline int WorstDifference(const frmPic* w, const QImage& image, const QString& tif) {
    int worst = 0;
    for (int bx = 1; bx < 8; ++bx)
        for (int by = 1; by < 8; ++by) {
            const double lon = -74.0 + (bx + 0.5) / 8.0, lat = 46.0 - (by + 0.5) / 8.0;
            if (lon < kWest || lon > kEast || lat < kSouth || lat > kNorth) continue;
            float x = 0, y = 0;
            EXPECT_TRUE(GeoToPicture(*w, float(lon), float(lat), x, y));
            worst = std::max(worst, ChannelDifference(image.pixel(int(std::lround(x)), int(std::lround(y))),
                                                      GdalColourAt(tif, lon, lat)));
        }
    return worst;
}

} // namespace blockdegree

} // namespace imagerytest

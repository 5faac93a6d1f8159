// MapPoint, MapQuest and Tiger pictures as a user draws them: the merge
// dialog over a blank picture, the source chosen, Draw. A loopback stand-in
// speaks each service (tests/internet/servers/map_image_test_server.py): it
// checks the exact query and renders the image from a GDAL-made GeoTIFF
// (gdalwarp in +proj=ortho for MapPoint, gdal_translate -projwin for the
// street maps); the merged picture is compared with gdallocationinfo on the
// GeoTIFF. The requests are made under a locale whose decimal separator is
// a comma.
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "imagery/MapImagePictures.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "imagery/frmMerge.h"
#include "pictures/frmPic.h"
#include "tests/imagery/BlankPicture.h"
#include "tests/imagery/ImageryFixtures.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace imagerytest::blockdegree;
// The colour of a pixel nothing has drawn on. pictureUnchanged() compares samples with it, so the
// blank picture must be opened in exactly this colour.
constexpr QRgb kBlank = picturetest::kBlankPixel;

QString g_tif;
// Owns the folder that holds the GeoTIFF. Resetting it deletes the file, while g_tif keeps the
// path, so that path is good only between makeSourceTiff() and the reset.
std::unique_ptr<QTemporaryDir> g_served;

// An empty path from the writer counts as failure. The result is kept in s_sourceMade and not
// asserted here, so that SetUp() can fail each test with a message.
bool makeSourceTiff() {
    g_served = std::make_unique<QTemporaryDir>();
    g_tif = imagerytest::WriteBlocksGeoTiff(g_served->path(), kSource, kBlock_px);
    return !g_tif.isEmpty();
}

enum class Service { MapPoint, MapQuest, Tiger };

// The text has three uses: it ends the test names, names the screenshot files, and is the start of
// the status line that BadReplies expects. A change must suit all three, and test names allow no
// spaces.
const char* labelOf(Service s) {
    return s == Service::MapPoint ? "MapPoint" : s == Service::MapQuest ? "MapQuest" : "Tiger";
}
// The same path is matched against the start of the logged request and names the reply to spoil in
// the server's --broken option.
const char* pathOf(Service s) {
    return s == Service::MapPoint ? "/pub/agent.dll" : s == Service::MapQuest ? "/mq/mqserver.dll"
                                                                                : "/cgi-bin/mapper/map.gif";
}

class MapImagePicturesTest : public imagerytest::ImageryServerTest {
protected:
    // Runs once for each suite built on this fixture, not once for each test, because running GDAL
    // for every test would be slow. Tests must therefore treat the GeoTIFF as read-only.
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        s_sourceMade = makeSourceTiff();
    }
    static void TearDownTestSuite() { g_served.reset(); }

    void SetUp() override {
        imagerytest::ImageryServerTest::SetUp();
        ASSERT_TRUE(s_sourceMade) << "gdal_translate failed";
        ImagerySettings& imagery = programSettings().imagery;
        imagery.MapLinkHosts[1] = "mappoint.example";
        imagery.MapLinkHosts[3] = "mapquest.example";
        // The credentials the program carries (the stand-in accepts only these).
        WriteSetting("MapQuestToken", "7308K%2Fqwabtm6175");
        WriteSetting("MapQuestClient", "53079");
        // The stand-in renders each image with GDAL, which takes seconds on a
        // busy machine: the stall limit is short only where a stall is tested.
        internet::SetDownloadLimits({10, 30, QString()});
        // Numbers in requests keep "." where the user's locale writes ",".
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    // The default locale belongs to the whole process. Left at French, it would reach tests that
    // run later in the same program.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        imagerytest::ImageryServerTest::TearDown();
    }

    // The GeoTIFF and the log come first, as positional arguments; options such as --broken follow
    // them.
    void startServer(const QStringList& extra = {}) {
        ImageryServerTest::startServer("map_image_test_server.py", QStringList{g_tif, m_log} + extra);
    }

    frmPic* blankPicture(std::int16_t pictype = PicType::NorthUpMap) {
        return picturetest::OpenBlankPicture(kPicture, pictype);
    }

    // Block centres on the picture: the picture's pixel there against GDAL's colour.
    int worstDifference(const frmPic* w, const QImage& image) { return WorstDifference(w, image, g_tif); }

    // The dialog as the user meets it: the source clicked, then Draw.
    void drawFromDialog(frmPic* w, Service service) {
        // The dialog lives only inside this helper, and the tests read the picture, the log and
        // the status line as soon as it returns. They count on draw() finishing the download and
        // the merge before that.
        imagery::frmMerge dialog(w);
        const int source = service == Service::MapPoint   ? imagery::MergeSource::MapPoint
                           : service == Service::MapQuest ? imagery::MergeSource::MapQuest
                                                          : imagery::MergeSource::Tiger;
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks in
        // the test still run and may report further failures.
        ASSERT_TRUE(dialog.sources[source]->isEnabled());
        ASSERT_FALSE(dialog.sources[source]->isHidden());
        dialog.sources[source]->click();
        if (service == Service::MapPoint) {
            // "Other" with a code typed in lower case.
            for (QRadioButton* b : dialog.optionButtons)
                if (b->property("mergeOption").toInt() == 705) b->click();
            EXPECT_FALSE(dialog.Text1->isHidden());
            // Four letters in lower case test both halves of the code rule: "eurx" must be cut to
            // three letters and raised, giving the Lang=EUR that the drawing test looks for in the
            // request.
            dialog.Text1->setText("eurx");
        }
        dialog.draw();
    }

    // Looks at every 37th pixel in both directions, which is quick but can miss a change narrower
    // than that step. The conversion to RGB32 makes each pixel opaque, so that it can be compared
    // with kBlank. An image of no size counts as unchanged.
    bool pictureUnchanged(const frmPic* w) const {
        const QImage kept = w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < kept.height(); y += 37)
            for (int x = 0; x < kept.width(); x += 37)
                if (kept.pixel(x, y) != kBlank) return false;
        return true;
    }

    // Written by SetUpTestSuite() and read by each SetUp(); it is static because no test object
    // exists yet when the GeoTIFF is made.
    static bool s_sourceMade;
};
bool MapImagePicturesTest::s_sourceMade = false;

class EveryService : public MapImagePicturesTest, public ::testing::WithParamInterface<Service> {};

TEST_P(EveryService, DrawnFromTheMergeDialogLandsInPlace) {
    const Service service = GetParam();
    startServer();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    // Doubles as a probe: the keep step clears the flag. A false value afterwards proves that the
    // step was reached, and a value still true proves that it was not.
    pictures::state().SilentKeep = true;
    drawFromDialog(w, service);

    const QStringList asked = requests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(pathOf(service))) << asked[0].toStdString();   // "BAD ..." when not exact
    if (service == Service::MapPoint) {
        EXPECT_TRUE(asked[0].contains("&Lang=EUR&")) << asked[0].toStdString();
    }
    EXPECT_FALSE(pictures::state().SilentKeep) << "the keep step came";
    const QImage kept = w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("VLT_SCREENSHOT_DIR"))
        kept.save(qEnvironmentVariable("VLT_SCREENSHOT_DIR") + "/" + labelOf(service) + ".png");
    // No tolerance: at the block centres the merged colour must equal the one GDAL reads from the
    // GeoTIFF. Centres are used because pixels near a block edge may fall on either side.
    EXPECT_LE(worstDifference(w, kept), 0);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(taskState().StatusText.toStdString(), TaskCompletedText().toStdString());
    EXPECT_EQ(temporaryFiles(), 0);
    EXPECT_FALSE(TaskGoesOn());
}

// Calls the download functions directly, so the refusal tested is their own and does not depend on
// what the dialog offers. It must come before any request is sent, and without a message.
TEST_P(EveryService, UncalibratedPictureIsRefused) {
    startServer();
    frmPic* w = blankPicture(PicType::Uncalibrated);
    ASSERT_TRUE(w);
    switch (GetParam()) {
    case Service::MapPoint: imagery::DownloadMapPointPicture(pictures::MergeMode::Copy, w, "USA"); break;
    case Service::MapQuest: imagery::DownloadMapQuestPicture(pictures::MergeMode::Copy, w); break;
    case Service::Tiger: imagery::DownloadTigerPicture(pictures::MergeMode::Copy, w); break;
    }
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(pictureUnchanged(w));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_P(EveryService, StopDuringTheMergeLeavesThePictureUnchanged) {
    const Service service = GetParam();
    startServer();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    // The user presses Stop as soon as the merge begins.
    const auto connection = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                             [](const QString& text) {
                                                 // The status text is the signal that the download is
                                                 // over and the merge starts, so Stop falls between
                                                 // the two. That is why one request is still expected
                                                 // below.
                                                 if (text == TaskStatusText(Task::MergePictures)) StopTask();
                                             });
    pictures::state().SilentKeep = true;
    drawFromDialog(w, service);
    // The notifier is shared by the whole program. If the connection stayed, it would stop the
    // merges of later tests too.
    QObject::disconnect(connection);
    EXPECT_EQ(requests().size(), 1);
    EXPECT_TRUE(pictureUnchanged(w));
    EXPECT_TRUE(pictures::state().SilentKeep) << "no keep question after Stop";
    EXPECT_EQ(taskState().StatusText.toStdString(), TaskStoppedText().toStdString());
    EXPECT_EQ(temporaryFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Services, EveryService,
                         ::testing::Values(Service::MapPoint, Service::MapQuest, Service::Tiger),
                         [](const auto& info) { return std::string(labelOf(info.param)); });

// One kind of bad reply. The status line must give a reason in each case, while a warning is
// expected only for the truncated, stalled and refused ones.
struct BadCase {
    const char* name;
    const char* kind;   // what the stand-in sends; "refused": nobody listens
    int messages;       // warnings the user gets
};

class BadReplies : public MapImagePicturesTest,
                   public ::testing::WithParamInterface<std::tuple<Service, BadCase>> {};

TEST_P(BadReplies, NothingDrawnAndTheStatusLineSaysWhy) {
    const auto& [service, c] = GetParam();
    // Must come after SetUp(), which sets the limit to 30 again before each test; here 3 keeps the
    // wait for a silent server short.
    if (QString(c.kind) == "stall") internet::SetDownloadLimits({10, 3, QString()});
    // For "refused" no server is started and requests go to a closed port. Otherwise only the path
    // of the service under test is spoiled, for example "/pub/agent.dll=jpeg".
    if (QString(c.kind) == "refused")
        internet::SetTestHostOverride("http://127.0.0.1:" + QString::number(testsupport::ClosedLoopbackPort()));
    else
        startServer({"--broken", QString(pathOf(service)) + "=" + c.kind});
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    drawFromDialog(w, service);
    EXPECT_TRUE(pictureUnchanged(w));
    EXPECT_TRUE(pictures::state().SilentKeep) << "no keep question";
    EXPECT_EQ(m_messages.size(), c.messages) << m_messages.join('|').toStdString();
    const QString status = taskState().StatusText;
    EXPECT_TRUE(status.startsWith(QString(labelOf(service)) + " picture not drawn: ")) << status.toStdString();
    EXPECT_FALSE(status.contains("7308K")) << "credentials never on screen";
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(temporaryFiles(), 0);
}

// Three services times six replies make 18 tests. Joining both names, as in "MapPointHtmlPage",
// keeps each test name unique, which gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadReplies,
    ::testing::Combine(::testing::Values(Service::MapPoint, Service::MapQuest, Service::Tiger),
                       ::testing::Values(BadCase{"JpegForGif", "jpeg", 0}, BadCase{"HtmlPage", "html", 0},
                                         BadCase{"Truncated", "truncated", 1}, BadCase{"Empty", "empty", 0},
                                         BadCase{"Stalled", "stall", 1}, BadCase{"Refused", "refused", 1})),
    [](const auto& info) {
        return std::string(labelOf(std::get<0>(info.param))) + std::get<1>(info.param).name;
    });

// Overwrites the pair written by SetUp() to prove that the request takes its credentials from the
// settings. The server's refusal then gives an error text built around that request, where the new
// pair must not show either.
TEST_F(MapImagePicturesTest, MapQuestCredentialsComeFromTheSettingsAndStayMasked) {
    startServer();
    WriteSetting("MapQuestToken", "other%2Ftoken");
    WriteSetting("MapQuestClient", "12345");
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    imagery::DownloadMapQuestPicture(pictures::MergeMode::Copy, w);
    const QStringList asked = requests();
    ASSERT_EQ(asked.size(), 1);
    // The stand-in knows only the built-in pair: it refuses these.
    EXPECT_TRUE(asked[0].startsWith("BAD ") && asked[0].endsWith("Authentication.2:other%2Ftoken,12345,,"));
    const QString status = taskState().StatusText;
    EXPECT_TRUE(status.contains("400")) << status.toStdString();
    EXPECT_FALSE(status.contains("other%2Ftoken") || status.contains("12345")) << status.toStdString();
    EXPECT_TRUE(pictureUnchanged(w));
}

// Uses a calibrated picture instead of a north-up map, so the image has to be placed through the
// picture's own calibration. The result must still match GDAL exactly.
TEST_F(MapImagePicturesTest, MapPointWarpOverACalibratedPicture) {
    startServer();
    frmPic* w = blankPicture(PicType::Calibrated);
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadMapPointPicture(pictures::MergeMode::Copy, w, "USA");
    EXPECT_LE(worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 0);
}

} // namespace

namespace {

// The MapPoint page as the user sees it, with "Other" and its code box.
TEST_F(MapImagePicturesTest, MergeDialogShowsTheMapPointRegions) {
    // The settings and the remembered option must be in place before the dialog is built, since
    // the checks read its state straight after construction.
    WriteSetting("MapPointSrc", "DEU");
    WriteSetting("MergeSource", "705");
    imagery::MergeOptions()[imagery::MergeSource::MapPoint] = 5;   // "Other", chosen earlier in this run
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    imagery::frmMerge dialog(w);
    EXPECT_EQ(dialog.currentSource(), imagery::MergeSource::MapPoint);
    EXPECT_EQ(dialog.Text1->text(), "DEU");
    EXPECT_FALSE(dialog.Text1->isHidden());
    if (qEnvironmentVariableIsSet("VLT_SCREENSHOT_DIR")) {
        dialog.show();
        dialog.grab().save(qEnvironmentVariable("VLT_SCREENSHOT_DIR") + "/frmMerge-MapPoint.png");
    }
    // Cancel keeps the code as it was.
    dialog.Text1->setText("xyz");
    // Typing alone must not store the code: the box holds "xyz" at this point, yet the setting has
    // to read "DEU" after the dialog is rejected.
    dialog.reject();
    EXPECT_EQ(ReadSetting("MapPointSrc", ""), "DEU");
}

} // namespace

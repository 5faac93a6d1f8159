// The frame of the coverage plots, driven by a small test engine on an
// offscreen picture window: it paints a 4 x 3 grid of 10-pixel blocks,
// moving unit 2 from block to block as the cartesian engines move their
// mobile, and can stop or fail on the way.
#include "coverage/CoverageFrame.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/CoverageFailure.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/frmKeep.h"
#include "pictures/KeepPicture.h"
#include "pictures/OpenPicture.h"
#include "platform/ProgramFolder.h"
#include "tests/pictures/RenderFixtures.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Runs RunCoveragePlot from start to end on a small grey picture and checks what it leaves behind.
// The fixture builds the window, a network whose unit 2 has a known place, and a program folder
// for the log; testPlot supplies the engine, which obeys the fixture's stop and failure switches.
// A test sets those switches before the run and, where a keep question will come, has a
// KeepAnswers alive during it. Afterwards it compares the volatile image with the lasting picture,
// and looks at the status text, messages, progress labels and log.
constexpr int kBlock = 10;
constexpr int kColumns = 4;
constexpr int kRows = 3;
const QRgb kBackground = qRgb(0x80, 0x80, 0x80);
// Chosen so that a masked block differs from both the plain colour and the background: ANDed with
// 0x80, the parts FF, 0F and F0 give 80, 00 and 80.
constexpr pictures::ScaleColor kBlockColour = pictures::ScaleRgb(0xFF, 0x0F, 0xF0);
// The block colour ANDed with the background.
const QRgb kMasked = qRgb(0x80, 0x00, 0x80);
// Both coordinates are exact in binary, so they can be compared with EXPECT_EQ, and the engine's
// own positions, from 8 and 47 degrees upwards, never equal them: a mobile not put back shows.
constexpr float kMobileLon_deg = 7.25f;
constexpr float kMobileLat_deg = 46.25f;

// Answers every keep-or-undo question with `choice` and counts them.
class KeepAnswers {
public:
    explicit KeepAnswers(int choice) : m_choice(choice) {
        // The keep question is modal and holds up the test's own code inside RunCoveragePlot, so
        // the answer has to come from a timer that fires in the dialog's event loop.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is open or it is another kind, and that
            // tick then does nothing.
            if (auto* keep = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
                m_captions.push_back(keep->windowTitle());
                keep->Option1[std::size_t(m_choice)]->click();
                keep->Command1->click();
            }
        });
        m_timer.start(5);
    }
    const std::vector<QString>& captions() const { return m_captions; }

private:
    int m_choice;
    QTimer m_timer;
    std::vector<QString> m_captions;
};

class Frame : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        // covlog.txt goes to a program folder of this test's own.
        savedProgramFolder = platform::ProgramFolder();
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        platform::SetProgramFolder(dir.filePath(QStringLiteral("program")));
        // Three units: unit 2 is the one moved, and index 99 of the failure cases lies outside the
        // table.
        network::ReDimNetwork(1, 3, 1);
        network::state().units[2].longitude_deg = kMobileLon_deg;
        network::state().units[2].latitude_deg = kMobileLat_deg;
        // A failure count left by an earlier test would be reported by the next plot and upset the
        // message counts.
        radiolink::state().propagationFailure = radiolink::PropagationFailure{};

        window = pictures::LoadPictureFile(QString(), -1);
        ASSERT_NE(window, nullptr);
        QImage background(kColumns * kBlock, kRows * kBlock, QImage::Format_RGB32);
        background.fill(kBackground);
        window->Picture1->setAutoSize(true);
        window->Picture1->setPicture(background);
        window->Picture1->setAutoSize(false);
        window->Mapmode = 0;
        rendertest::GiveTestSignalLayer(window, 10, 3, 2, 1, 1);
        pictures::state().CurrentPicture = window;
        // The notifier is shared by the whole program and outlives the fixture; with listener as
        // context, the connection ends when the fixture is destroyed.
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressLabelChanged, &listener,
                         [this](const QString& text) { progressLabels.push_back(text); });
    }
    void TearDown() override {
        // The program folder is a program-wide setting, so it is put back for the tests that
        // follow.
        platform::SetProgramFolder(savedProgramFolder);
        PictureWindowTest::TearDown();
    }

    // The returned plot is a copy the test may alter. Its compute function holds the fixture's
    // this pointer and reads stopAfterRow, failAtBlock and failure only when run, so they may be
    // set after this call but must be set before RunCoveragePlot.
    CoveragePlot testPlot() {
        CoveragePlot plot;
        plot.what = QStringLiteral("test coverage");
        // Tells the frame which unit to put back; the compute function moves unit 2 and never
        // restores it.
        plot.movedUnit = 2;
        plot.compute = [this](CoverageDrawing& d) {
            d.setProgressTotal(kRows);
            int block = 0;
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < kColumns; ++c, ++block) {
                    network::state().units[2].longitude_deg = 8.0f + c;
                    network::state().units[2].latitude_deg = 47.0f + r;
                    // Comes after the move, so a failure leaves the mobile displaced: at block 6
                    // it stands at 10 degrees east, 48 north, and only the frame can bring it
                    // back.
                    if (block == failAtBlock) failure();
                    d.fillBlock(c * kBlock, r * kBlock, kBlock, kBlockColour);
                    d.blockDone();
                }
                if (r == stopAfterRow) StopTask();   // the Stop command, as if pressed now
                // Takes the number of rows finished, 1 to 3, to match the total set above; false
                // after a stop ends the engine before the next row.
                if (!d.rowDone(r + 1)) return;
            }
        };
        // The fraction shows that the report gives whole square kilometres: 12.4 appears as 12.
        plot.coveredArea_km2 = [] { return 12.4; };
        plot.logTitle = QStringLiteral("Test coverage");
        return plot;
    }
    QString logPath() const { return dir.filePath(QStringLiteral("program/covlog.txt")); }
    void expectMobileBack() const {
        EXPECT_EQ(network::state().units[2].longitude_deg, kMobileLon_deg);
        EXPECT_EQ(network::state().units[2].latitude_deg, kMobileLat_deg);
    }
    int messagesContaining(const QString& part) const {
        int n = 0;
        for (const auto& m : messages.messages()) n += m.text.contains(part) ? 1 : 0;
        return n;
    }

    frmPic* window = nullptr;
    QString savedProgramFolder;
    // Rows and blocks count from 0, so -1 matches none and the plot runs through.
    int stopAfterRow = -1;
    int failAtBlock = -1;
    // Needed whenever failAtBlock is set: calling an empty std::function throws an error of its
    // own.
    std::function<void()> failure;
    QObject listener;
    std::vector<QString> progressLabels;
};

TEST_F(Frame, ACompletedPlotAsksTheKeepQuestionAndReportsItsArea) {
    KeepAnswers keep(pictures::Keep::InPicture);
    const PlotResult result = RunCoveragePlot(testPlot());

    EXPECT_EQ(result.end, PlotEnd::Completed);
    EXPECT_TRUE(result.kept);
    EXPECT_EQ(keep.captions(), std::vector<QString>{QStringLiteral("Keep test coverage in picture ?")});
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    expectMobileBack();
    // Masked blocks, kept in the picture: the colour ANDed with the map.
    const QImage& kept = window->Picture1->Picture();
    EXPECT_EQ(kept.pixel(0, 0), kMasked);
    // The far corner, pixel 39, 29, lies in the twelfth and last block, so the whole grid was
    // painted.
    EXPECT_EQ(kept.pixel(kColumns * kBlock - 1, kRows * kBlock - 1), kMasked);
    EXPECT_FALSE(window->signalLayer().present());   // the picture that took the plot drops its layer
    // The area: in the status label and in the log, after the title.
    ASSERT_FALSE(progressLabels.empty());
    EXPECT_EQ(progressLabels.back(), "Area covered is 12 square km");
    const QByteArray log = testsupport::ReadFile(logPath());
    EXPECT_TRUE(log.startsWith("Velatra ")) << log.constData();
    EXPECT_TRUE(log.endsWith("\r\nTest coverage\r\nArea covered is 12 square km on " +
                             window->windowTitle().toLatin1() + "\r\n"))
        << log.constData();
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Frame, SolidBlocksReplaceThePicture) {
    KeepAnswers keep(pictures::Keep::InPicture);
    CoveragePlot plot = testPlot();
    plot.solid = true;
    RunCoveragePlot(plot);
    // Without the mask the block colour appears unchanged, here in the second block of the second
    // row.
    EXPECT_EQ(window->Picture1->Picture().pixel(15, 15), qRgb(0xFF, 0x0F, 0xF0));
}

TEST_F(Frame, AStopLeavesTheDrawingWithoutAKeepQuestionAndTheMobileBack) {
    KeepAnswers keep(pictures::Keep::InPicture);
    stopAfterRow = 1;
    const PlotResult result = RunCoveragePlot(testPlot());

    EXPECT_EQ(result.end, PlotEnd::Stopped);
    EXPECT_TRUE(keep.captions().empty());
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    expectMobileBack();
    // Rows 0 and 1 stay on screen, volatile; row 2 was never drawn.
    EXPECT_EQ(window->Picture1->image().pixel(5, 15), kMasked);
    EXPECT_EQ(window->Picture1->image().pixel(5, 25), kBackground);
    // Blocks go to the volatile image first; the lasting picture changes only when the plot is
    // kept.
    EXPECT_EQ(window->Picture1->Picture().pixel(5, 5), kBackground);
    EXPECT_TRUE(window->signalLayer().present());
    // No area is logged after a stop unless the plot sets areaAfterStop, as the next test does.
    EXPECT_FALSE(QFileInfo::exists(logPath()));
}

TEST_F(Frame, AStoppedPlotThatCountsItsRadialsReportsTheirArea) {
    stopAfterRow = 0;
    CoveragePlot plot = testPlot();
    plot.areaAfterStop = true;
    RunCoveragePlot(plot);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    ASSERT_FALSE(progressLabels.empty());
    EXPECT_EQ(progressLabels.back(), "Area covered is 12 square km");
    EXPECT_TRUE(QFileInfo::exists(logPath()));
}

constexpr char kMissingSystem[] = "Unit 3 uses system 9 in net 1, which is not in the system table.";

struct FailureCase {
    const char* name;
    std::function<void()> fail;
    const char* reason;
};

class FrameFailure : public Frame, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FrameFailure, EndsThePlotWithOneMessageSayingWhatFailed) {
    KeepAnswers keep(pictures::Keep::InPicture);
    // Block 6 is the third of the second row, so the first row is already drawn when the failure
    // comes.
    failAtBlock = 6;
    failure = GetParam().fail;
    const QString reason = QString::fromLatin1(GetParam().reason);
    const PlotResult result = RunCoveragePlot(testPlot());

    EXPECT_EQ(result.end, PlotEnd::Failed);
    EXPECT_EQ(result.failure, reason);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "The test coverage could not be completed:\r\n" + reason);
    EXPECT_EQ(taskState().StatusText, "Test coverage not completed: " + reason);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    EXPECT_TRUE(keep.captions().empty());
    expectMobileBack();
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    // The empty check has to come first, since back() on an empty vector is undefined.
    EXPECT_TRUE(progressLabels.empty() || !progressLabels.back().startsWith(QStringLiteral("Area")));
    EXPECT_EQ(window->Picture1->image().pixel(5, 5), kMasked);   // what was drawn stays, volatile
    EXPECT_EQ(window->Picture1->Picture().pixel(5, 5), kBackground);
}

// One failure is thrown by the engine on purpose, the other comes from indexing the unit table out
// of range; both must end the plot in the same way.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FrameFailure,
    ::testing::Values(
        FailureCase{"CoverageFailure",
                    [] { throw CoverageFailure(QString::fromLatin1(kMissingSystem)); }, kMissingSystem},
        FailureCase{"TableIndex", [] { (void)network::state().units[99]; }, "table index 99"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Frame, TheSelectionIsReadBeforeTheOverlaysAreHidden) {
    // The shape runs from 10.4 to 30.1 across and is read back as whole pixels, 10 to 30.
    window->Shape2.setGeometry(10.4, 0, 19.7, 20);
    window->Shape2.setVisible(true);
    CoveragePlot plot = testPlot();
    plot.readSelection = true;
    std::optional<PixelBounds> seen;
    // Starts as true, so that false at the end proves the overlay was already hidden while the
    // engine ran.
    bool selectionShown = true;
    plot.compute = [&](CoverageDrawing& d) {
        seen = d.selection();
        selectionShown = window->Shape2.Visible();
        // The left edge belongs to the selection, unlike the right and bottom ones.
        EXPECT_TRUE(d.inSelection(10, 19.5));
        EXPECT_FALSE(d.inSelection(30, 5));   // the right edge is outside
        EXPECT_FALSE(d.inSelection(15, 20));  // so is the bottom edge
        EXPECT_FALSE(d.inSelection(9.5, 5));
    };
    // With this set the plot ends without a question, so no KeepAnswers is needed.
    pictures::state().SilentKeep = true;
    RunCoveragePlot(plot);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->left, 10);
    EXPECT_EQ(seen->right, 30);
    EXPECT_EQ(seen->top, 0);
    EXPECT_EQ(seen->bottom, 20);
    EXPECT_FALSE(selectionShown);
}

TEST_F(Frame, APlotKeptInANewPictureGivesThatPictureTheSignalLayerStep) {
    KeepAnswers keep(pictures::Keep::InNewPicture);
    // Differs from the window's own Mapmode of 0, so an overwritten map header would show in the
    // last check.
    terrain::state().mapHeader.Mapmode = 5;
    CoveragePlot plot = testPlot();
    std::vector<frmPic*> receivers;
    plot.takeSignalLayer = [&](frmPic* w) { receivers.push_back(w); };
    const PlotResult result = RunCoveragePlot(plot);

    // False although a copy was kept: it tells whether the plotted picture itself took the plot.
    EXPECT_FALSE(result.kept);
    frmPic* copy = pictures::state().CurrentPicture.data();
    ASSERT_NE(copy, window);
    EXPECT_EQ(receivers, std::vector<frmPic*>{copy});
    EXPECT_EQ(copy->Picture1->Picture().pixel(5, 5), kMasked);
    EXPECT_EQ(window->Picture1->image().pixel(5, 5), kBackground);
    EXPECT_TRUE(window->signalLayer().present());   // the plotted picture keeps its layer
    EXPECT_EQ(terrain::state().mapHeader.Mapmode, 5);
}

TEST_F(Frame, AVolatilePlotLeavesEverySignalLayerAlone) {
    KeepAnswers keep(pictures::Keep::Volatile);
    CoveragePlot plot = testPlot();
    int receivers = 0;
    plot.takeSignalLayer = [&](frmPic*) { ++receivers; };
    // Starts as true, so that false proves afterKeep was called.
    bool keptAfter = true;
    plot.afterKeep = [&](bool kept) { keptAfter = kept; };
    RunCoveragePlot(plot);
    EXPECT_EQ(receivers, 0);
    EXPECT_FALSE(keptAfter);
    EXPECT_TRUE(window->signalLayer().present());
}

TEST_F(Frame, FailedPropagationCallsAreReportedOnceAtTheEnd) {
    pictures::state().SilentKeep = true;
    CoveragePlot plot = testPlot();
    plot.compute = [](CoverageDrawing&) {
        for (int i = 0; i < 5; ++i) {
            radiolink::PropagationFailure& f = radiolink::state().propagationFailure;
            // Only the first failure gives its reason while all five are counted, and the frame
            // makes one message of them and clears the count.
            if (f.count++ == 0) f.reason = QStringLiteral("libvltdlx32.so: no LRnew");
        }
    };
    RunCoveragePlot(plot);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("libvltdlx32.so: no LRnew")));
    EXPECT_EQ(radiolink::state().propagationFailure.count, 0);
}

TEST_F(Frame, APlotWithoutACurrentPictureDoesNotStart) {
    pictures::state().CurrentPicture = nullptr;
    const PlotResult result = RunCoveragePlot(testPlot());
    EXPECT_EQ(result.end, PlotEnd::NotStarted);
    // No task may be left running when the plot never began.
    EXPECT_FALSE(TaskGoesOn());
    expectMobileBack();
}

} // namespace

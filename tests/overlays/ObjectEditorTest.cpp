// The object editor, the city picker and the object drawing on picture
// windows, driven offscreen as a user would: points added from the picture
// cursor, saved byte for byte and read back by gpsbabel, unsaved changes
// asked about, a save cut short by the file-size limit, Load naming the
// lines it leaves out, labels keeping their kind, Draw naming the user's file
// rather than its temporary copy, the search order of the object folders, and
// the city picker's OK (also after a place was unselected again).
#include "coordinates/CoordinateState.h"
#include "core/MessageBox.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "overlays/ObjectDrawing.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/ObjectFileReader.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/ObjectEditorLink.h"
#include "overlays/frmCity.h"
#include "overlays/frmObject.h"
#include "pictures/frmPic.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace pictures;
using namespace overlays;

namespace {

const QDateTime kCreated(QDate(2026, 3, 14), QTime(15, 9));

class ObjectEditor : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QPointer<frmObject> editor;
    void SetUp() override {
        frmObject::clock() = [] { return kCreated; };
        programSettings().overlays.ObjectDrive = dir.path() + "/";
        editor = new frmObject;
        editor->show();
    }
    void TearDown() override {
        if (editor) {
            testsupport::MessageCapture answers;
            answers.setAnswerFunction([](const QString& text, int) {
                return text == QLatin1String("Close object editor") ? MsgResult::Yes : MsgResult::No;
            });
            editor->setAttribute(Qt::WA_DeleteOnClose, false);
            editor->close();
            delete editor.data();
        }
        frmObject::clock() = [] { return QDateTime::currentDateTime(); };
    }
    // A press in a picture: the cursor moves there, then the editor adds.
    static void clickAt(float lat, float lon, float elevation_m) {
        CoordinateState& c = coordinateState();
        c.CursorLat = lat;
        c.CursorLon = lon;
        c.CursorElevation = elevation_m;
        ASSERT_TRUE(ObjectAddMode());
        objectEditorLink().putWaypoint();
    }
    // Some pixel within two of (x, y) has the colour.
    static bool colourNear(const QImage& image, int x, int y, QRgb rgb) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if ((image.pixel(x + dx, y + dy) & 0xFFFFFF) == rgb) return true;
        return false;
    }
    QStringList rows() const {
        QStringList r;
        for (int i = 0; i < editor->List1->count(); ++i) r << editor->List1->item(i)->text();
        return r;
    }
};

TEST_F(ObjectEditor, ThreeClicksSavedAsATrackFile) {
    editor->NewLines();
    clickAt(45.5f, -73.25f, 120.4f);
    clickAt(45.51f, -73.2f, 130.5f);   // halves go to the even neighbour
    clickAt(-0.5f, 0.00001f, -3);
    EXPECT_EQ(editor->EntryCount, 3);
    const QString path = dir.filePath("L1X-line00.plt");
    ASSERT_TRUE(editor->Save(path));
    EXPECT_FALSE(editor->modified());
    const QByteArray expected = "OziExplorer Track Point File Version 2.1\r\n"
                                "WGS 84\r\n"
                                "Altitude is in metre\r\n"
                                "Reserved 3\r\n" +
                                QStringLiteral("0,1,0,%1 %2\r\n")
                                    .arg(QLocale().toString(kCreated.date(), QLocale::ShortFormat),
                                         QLocale().toString(kCreated.time(), QLocale::ShortFormat))
                                    .toLatin1() +
                                "3\r\n"
                                "45.50000,-73.25000,0,120\r\n"
                                "45.51000,-73.20000,0,130\r\n"
                                "-0.50000,0.00001,0,-3\r\n";
    EXPECT_EQ(testsupport::ReadFile(path), expected);
    EXPECT_EQ(programSettings().overlays.ObjectDrive, dir.path() + "/");

    // An independent reader of the format takes the same three points. It
    // knows no unit word "metre" on line 3 and stops there, so it reads a
    // copy whose unit line is one it knows; every other byte is ours.
    REQUIRE_TOOL(QStringLiteral("gpsbabel"));
    const QString copy = dir.filePath("copy.plt");
    testsupport::WriteFile(copy, testsupport::ReadFile(path).replace("Altitude is in metre", "Altitude is in Feet"));
    const QString csv = dir.filePath("points.csv");
    QByteArray output;
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("gpsbabel"),
                                      {"-t", "-i", "ozi", "-f", copy, "-o", "unicsv", "-F", csv}, &output),
              0)
        << output.toStdString();
    const QString text = QString::fromLatin1(testsupport::ReadFile(csv));
    EXPECT_TRUE(text.contains(QStringLiteral("45.500000,-73.250000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-0.500000,0.000010"))) << text.toStdString();
    EXPECT_EQ(text.trimmed().split('\n').size(), 4) << text.toStdString();
}

// Before New or Load there is no file to add to: Start add is greyed, a
// press in a picture adds nothing, and nothing can be saved.
TEST_F(ObjectEditor, StartAddIsGreyedUntilAFileIsNewOrLoaded) {
    EXPECT_FALSE(editor->hasFile());
    EXPECT_FALSE(editor->Command3->isEnabled());
    EXPECT_FALSE(editor->mnuSave->isEnabled());
    QTest::mouseClick(editor->Command3, Qt::LeftButton);
    EXPECT_FALSE(ObjectAddMode());
    editor->StartStopAdd();
    EXPECT_FALSE(ObjectAddMode());
    objectEditorLink().putWaypoint();
    EXPECT_EQ(editor->List1->count(), 0);
    const QString path = dir.filePath("nothing.plt");
    EXPECT_FALSE(editor->Save(path));
    EXPECT_FALSE(QFile::exists(path));
    // A load that fails leaves no file either.
    testsupport::WriteFile(dir.filePath("bad.dat"), "no header\r\n");
    {
        testsupport::MessageCapture ok(MsgResult::Ok);
        EXPECT_FALSE(editor->Load(dir.filePath("bad.dat")));
    }
    EXPECT_FALSE(editor->Command3->isEnabled());
    editor->NewLines();
    EXPECT_TRUE(editor->Command3->isEnabled());
    EXPECT_TRUE(editor->mnuSave->isEnabled());
    EXPECT_TRUE(ObjectAddMode());
}

// What the editor saves is a file the program draws and reads back.
TEST_F(ObjectEditor, NewFilesClickedAndSavedDrawAndReload) {
    frmPic w;
    w.Pictype = 1;
    w.lon1 = w.lon4 = 7.0f;
    w.lon2 = w.lon3 = 8.0f;
    w.lat1 = w.lat2 = 46.0f;
    w.lat3 = w.lat4 = 45.0f;
    w.Picture1->setPictureSize(100, 100);
    w.Picture1->image().fill(Qt::white);

    editor->NewLines();
    clickAt(45.2f, 7.2f, 100);
    clickAt(45.5f, 7.5f, 100);
    clickAt(45.8f, 7.8f, 100);
    const QString track = dir.filePath("L1X-line00.plt");
    ASSERT_TRUE(editor->Save(track));
    SetTaskCodeForTests(1);
    DrawObjectFilesOnPicture(&w, track, false);
    SetTaskCodeForTests(0);
    EXPECT_TRUE(PendingObjectFileProblems().isEmpty()) << PendingObjectFileProblems().join("\n").toStdString();
    EXPECT_TRUE(colourNear(w.Picture1->image(), 50, 50, 0x000000));   // the black line through the middle

    {
        testsupport::MessageCapture none;
        ASSERT_TRUE(editor->Load(track));
        EXPECT_TRUE(none.messages().empty());
    }
    EXPECT_EQ(editor->ObjectLabelMode, 0);
    EXPECT_EQ(editor->EntryCount, 3);
    EXPECT_EQ(rows().at(7), QStringLiteral("45.50000,7.50000,0,100"));

    editor->NewLabels();
    editor->List1->clearSelection();
    clickAt(45.5f, 7.5f, 0);
    const QString labels = dir.filePath("labels.dat");
    ASSERT_TRUE(editor->Save(labels));
    w.Picture1->image().fill(Qt::white);
    SetTaskCodeForTests(1);
    DrawObjectFilesOnPicture(&w, labels, false);
    SetTaskCodeForTests(0);
    EXPECT_TRUE(PendingObjectFileProblems().isEmpty());
    EXPECT_TRUE(colourNear(w.Picture1->image(), 50, 50, 0xFF0000));   // the red marker at its place
    ASSERT_TRUE(editor->Load(labels));
    EXPECT_EQ(editor->ObjectLabelMode, 1);
    EXPECT_EQ(editor->EntryCount, 1);
}

TEST_F(ObjectEditor, StartNextSequenceMarksOnlyTheNextClick) {
    editor->NewLines();
    clickAt(1, 1, 0);
    editor->StartNextSequence();
    clickAt(2, 2, 0);
    clickAt(3, 3, 0);
    EXPECT_EQ(rows().mid(6), (QStringList{"1.00000,1.00000,0,0", "2.00000,2.00000,1,0", "3.00000,3.00000,0,0"}));
    // Find next sequence from the last segment start leaves no row current.
    editor->List1->setCurrentRow(7, QItemSelectionModel::ClearAndSelect);
    editor->FindNextSequence();
    EXPECT_EQ(editor->List1->currentRow(), -1);
}

TEST_F(ObjectEditor, ALabelClickCopiesTheFirstLabel) {
    editor->NewLabels();
    clickAt(10, 20, 0);
    EXPECT_EQ(rows().at(1), QStringLiteral("FF,10.00000,20.00000,,0,-1"));
    editor->List1->item(1)->setText(QStringLiteral("FF,10.00000,20.00000,Peak,1,-1"));
    editor->List1->clearSelection();
    clickAt(11, 21, 0);
    EXPECT_EQ(rows().at(2), QStringLiteral("FF,11.00000,21.00000,Peak,1,-1"));
}

TEST_F(ObjectEditor, UnsavedChangesAreAskedAboutBeforeNew) {
    editor->NewLines();
    clickAt(1, 1, 0);
    {
        testsupport::MessageCapture cancel(MsgResult::Cancel);
        editor->NewLabels();
        ASSERT_EQ(cancel.messages().size(), 1u);
        EXPECT_TRUE(cancel.messages()[0].text.contains(QStringLiteral("L1X-line00.plt")));
    }
    EXPECT_EQ(editor->ObjectLabelMode, 0);
    EXPECT_EQ(editor->EntryCount, 1);
    {
        testsupport::MessageCapture no(MsgResult::No);
        editor->NewLabels();
    }
    EXPECT_EQ(editor->ObjectLabelMode, 1);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Velatra Labels")});
}

TEST_F(ObjectEditor, ASaveCutShortKeepsTheOldFileAndSaysWhy) {
    const QString path = dir.filePath("L2old.plt");
    const QByteArray old = "old contents\r\n";
    testsupport::WriteFile(path, old);
    editor->NewLines();
    for (int i = 0; i < 40; ++i) clickAt(float(i), float(i), 0);
    testsupport::MessageCapture ok(MsgResult::Ok);
    bool saved = true;
    testsupport::WithFileSizeLimit(300, [&] { saved = editor->Save(path); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::ReadFile(path), old);
    ASSERT_EQ(ok.messages().size(), 1u);
    EXPECT_TRUE(ok.messages()[0].text.contains(path)) << ok.messages()[0].text.toStdString();
    EXPECT_TRUE(editor->modified());
}

TEST_F(ObjectEditor, LoadingAFeetFileAddsFeet) {
    const QString path = dir.filePath("L3feet.plt");
    testsupport::WriteFile(path, "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                                 "Reserved 3\r\n0,2,255,x\r\n1\r\n1.00000,2.00000,1,10\r\n");
    ASSERT_TRUE(editor->Load(path));
    EXPECT_FALSE(editor->Metric);
    EXPECT_EQ(editor->Label2[3]->text(), QStringLiteral("Elevation(')"));
    EXPECT_EQ(editor->List1->currentRow(), 6);
    editor->List1->clearSelection();
    editor->StartStopAdd();
    clickAt(5, 6, 100);
    EXPECT_EQ(rows().last(), QStringLiteral("5.00000,6.00000,0,328"));
}

TEST_F(ObjectEditor, DeleteRemovesOnlyDataRows) {
    editor->NewLines();
    for (int i = 0; i < 3; ++i) clickAt(float(i), 0, 0);
    editor->List1->clearSelection();
    for (int r : {1, 5, 6, 8}) editor->List1->item(r)->setSelected(true);
    editor->DeleteRows();
    EXPECT_EQ(rows().size(), 7);
    EXPECT_EQ(rows().at(6), QStringLiteral("1.00000,0.00000,0,0"));
}

TEST_F(ObjectEditor, AnsweringNoToClosingKeepsTheEditorWithAddingOff) {
    editor->NewLines();
    {
        testsupport::MessageCapture no(MsgResult::No);
        editor->close();
        ASSERT_EQ(no.messages().size(), 1u);
        EXPECT_EQ(no.messages()[0].text, QStringLiteral("Close object editor"));
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(ObjectAddMode());
    EXPECT_EQ(editor->Command3->text(), QStringLiteral("Start add"));
}

// A file with lines the editor cannot use loads what it can and names
// every line it leaves out, with the file's name.
TEST_F(ObjectEditor, LoadNamesTheLinesItLeavesOut) {
    const QString path = dir.filePath("L4mixed.plt");
    testsupport::WriteFile(path, "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                                 "Reserved 3\r\n0,2,255,x\r\n2\r\n1.00000,2.00000,1,10\r\nrubbish\r\n"
                                 "3.00000,4.00000,0,10\r\n");
    testsupport::MessageCapture ok(MsgResult::Ok);
    ASSERT_TRUE(editor->Load(path));
    EXPECT_EQ(editor->EntryCount, 2);
    ASSERT_EQ(ok.messages().size(), 1u);
    EXPECT_TRUE(ok.messages()[0].text.contains(QStringLiteral("L4mixed.plt: line 8: expected a point")))
        << ok.messages()[0].text.toStdString();
}

std::string RectText(const QRect& r) {
    return QStringLiteral("%1, %2 (%3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Every shown control of the editor lies whole in its window, at no less
// than the size it needs; the file line above the list shows whole lines
// (a long name cut in its middle).
void ExpectControlsWhole(const frmObject& editor, const std::string& when) {
    const QRect client = editor.rect();
    for (const QWidget* w : editor.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&editor) || w->isWindow()) continue;
        const std::string what = when + ": " + w->metaObject()->className() + " " + w->objectName().toStdString();
        const QRect inWindow(w->mapTo(&editor, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(inWindow)) << what;
        const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                             qobject_cast<const QGroupBox*>(w) || w == editor.List1;
        if (!control) continue;
        const QSize needs = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_GE(w->width(), needs.width()) << what;
        EXPECT_GE(w->height(), needs.height()) << what;
    }
    const QFontMetrics metrics(editor.Label1->font());
    for (const QString& line : editor.Label1->text().split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(line), editor.Label1->contentsRect().width()) << when << ": " << line.toStdString();
}

// Opened by the main window's command, the editor stands in the middle of
// the free part of the screen; loading a track file, a file with a long
// name and a labels file, choosing rows and adding show more or fewer
// controls, and the window keeps its size and place through all of it,
// every control whole (it grew to the right and down from its corner,
// off the middle, after a load). The long name is cut in its middle, its
// whole path in the label's tip.
TEST_F(ObjectEditor, KeepsItsSizeAndPlaceThroughLoadsAndRowChoices) {
    delete editor.data();
    ShowObjectEditor(nullptr);
    editor = frmObject::instance();
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();
    const QRect free = editor->screen()->availableGeometry();
    const QRect opened = editor->frameGeometry();
    EXPECT_TRUE(free.contains(opened));
    EXPECT_LE((opened.center() - free.center()).manhattanLength(), 2);
    ExpectControlsWhole(*editor, "opened");

    const QByteArray track = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                             "Reserved 3\r\n0,2,255,x\r\n2\r\n1.00000,2.00000,1,10\r\n1.50000,2.50000,0,12\r\n";
    const QString longName = QStringLiteral("L5-") + QString(120, QLatin1Char('n')) + QStringLiteral("-end.plt");
    testsupport::WriteFile(dir.filePath("L5short.plt"), track);
    testsupport::WriteFile(dir.filePath(longName), track);
    testsupport::WriteFile(dir.filePath("places.dat"),
                           "Velatra Labels\r\nFF,45.50000,-73.50000,Town Hall,2,FF00\r\n"
                           "FF,45.60000,-73.40000,Harbour,0,-1\r\n");
    struct Step {
        const char* what;
        std::function<void(frmObject&)> act;
    };
    const Step steps[] = {
        {"a track file loaded", [&](frmObject& e) { ASSERT_TRUE(e.Load(dir.filePath("L5short.plt"))); }},
        {"no row chosen", [](frmObject& e) { e.List1->clearSelection(); }},
        {"adding on", [](frmObject& e) { e.StartStopAdd(); }},
        {"a point row chosen", [](frmObject& e) { e.List1->setCurrentRow(7, QItemSelectionModel::ClearAndSelect); }},
        {"a long-named file loaded", [&](frmObject& e) { ASSERT_TRUE(e.Load(dir.filePath(longName))); }},
        {"a labels file loaded", [&](frmObject& e) { ASSERT_TRUE(e.Load(dir.filePath("places.dat"))); }},
        {"a label row chosen", [](frmObject& e) { e.List1->setCurrentRow(2, QItemSelectionModel::ClearAndSelect); }},
        {"new lines", [](frmObject& e) { e.NewLines(); }},
    };
    testsupport::MessageCapture messages(MsgResult::Ok);
    for (const Step& step : steps) {
        step.act(*editor);
        QApplication::processEvents();
        ASSERT_NE(editor, nullptr) << step.what;
        EXPECT_EQ(RectText(editor->frameGeometry()), RectText(opened)) << step.what;
        ExpectControlsWhole(*editor, step.what);
        if (std::string(step.what) == "a long-named file loaded") {
            const QString shown = editor->Label1->text().section(QLatin1Char('\n'), 0, 0);
            EXPECT_TRUE(shown.startsWith(QStringLiteral("L5-nnn"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("nn-end.plt"))) << shown.toStdString();
            EXPECT_LT(shown.size(), longName.size());
            EXPECT_EQ(editor->Label1->text().section(QLatin1Char('\n'), 1), QStringLiteral("2 entries"));
            EXPECT_EQ(editor->Label1->toolTip(), QDir::toNativeSeparators(dir.filePath(longName)));
        }
    }
    EXPECT_TRUE(messages.messages().empty());
}

// A labels file of 4 000 long rows (3 MB) loads as a task: the status bar's
// progress moves through it and the task ends with the rows in. Stopped
// part way (the main window's Stop, Esc in the editor), nothing of it is
// loaded, the editor keeps the file it showed and says so, and the file is
// left as it was.
namespace {
QByteArray bigLabelsFile() {
    QByteArray bytes = "Velatra Labels\r\n";
    for (int i = 0; i < 4000; ++i)
        bytes += "FF," + QByteArray::number(10 + i / 1000.0, 'f', 5) + ",20.00000,Label " + QByteArray::number(i) +
                 ' ' + QByteArray(700, 'x') + ",0,-1\r\n";
    return bytes;
}
} // namespace

TEST_F(ObjectEditor, ALongLoadShowsProgressAndStopLeavesTheEditorAsItWas) {
    const QString small = dir.filePath("small.dat");
    testsupport::WriteFile(small, "Velatra Labels\r\nFF,1.00000,2.00000,One,0,-1\r\n");
    ASSERT_TRUE(editor->Load(small));
    const QStringList before = rows();
    const QString big = dir.filePath("big.dat");
    const QByteArray bytes = bigLabelsFile();
    testsupport::WriteFile(big, bytes);

    std::vector<int> percents;
    const QMetaObject::Connection progress = QObject::connect(
        &TaskNotifier::instance(), &TaskNotifier::progressChanged, [&percents](int percent) {
            if (percent > 0) percents.push_back(percent);
        });
    {
        testsupport::MessageCapture none(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(big));
        EXPECT_TRUE(none.messages().empty());
    }
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_FALSE(TaskOpen());
    EXPECT_EQ(editor->List1->count(), 4001);
    EXPECT_EQ(editor->FilePath, big);
    ASSERT_GE(percents.size(), 3u);
    EXPECT_LT(percents.front(), 10);
    EXPECT_GT(percents.back(), 90);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    const struct {
        const char* how;
        std::function<void()> stop;
    } stops[] = {{"Stop", [] { StopTask(); }},
                 {"Esc in the editor", [this] { QTest::keyClick(editor.data(), Qt::Key_Escape); }}};
    for (const auto& c : stops) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(editor->Load(small));
        percents.clear();
        bool stopped = false;
        QTimer press;
        press.setInterval(0);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (stopped || StopAsked() || percents.empty() || percents.back() < 20) return;
            stopped = true;
            c.stop();
        });
        press.start();
        testsupport::MessageCapture ok(MsgResult::Ok);
        EXPECT_FALSE(editor->Load(big));
        press.stop();
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(TaskOpen());
        ASSERT_EQ(ok.messages().size(), 1u);
        EXPECT_EQ(ok.messages()[0].text,
                  QStringLiteral("Object file not loaded:\nbig.dat: the load was stopped; nothing of the file was "
                                 "loaded.\nThe editor keeps what it showed before."));
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(editor->FilePath, small);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->List1->isEnabled());
        EXPECT_EQ(testsupport::ReadFile(big), bytes);
    }
    QObject::disconnect(progress);
}

// A labels file an editor saved as UTF-8 with its byte-order mark loads;
// the quoted text shows whole in its box with the style after it, and Save
// writes it back quoted, after the mark it was read with. A row the map
// does not draw is named and is no row of the editor, and Save writes it
// back as it stands.
TEST_F(ObjectEditor, AQuotedTextKeepsItsCommaThroughLoadAndSave) {
    const QString path = dir.filePath("hills.dat");
    testsupport::WriteFile(path, "\xEF\xBB\xBFVelatra Labels\r\nFF,45.5,-73.5,\"Hill, North\",1,0\r\n"
                                 "FF,45.5 N,7.5,Peak\r\n");
    {
        testsupport::MessageCapture ok(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(path));
        ASSERT_EQ(ok.messages().size(), 1u);
        EXPECT_EQ(ok.messages()[0].text,
                  "hills.dat was loaded with these remarks:\nhills.dat: line 3: latitude \"45.5 N\" is not a number "
                  "(decimal degrees, north positive); the line is not loaded as a row, and Save writes it back as it "
                  "stands whatever is edited");
    }
    EXPECT_EQ(rows(), (QStringList{"Velatra Labels", "FF,45.5,-73.5,\"Hill, North\",1,0"}));
    editor->List1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(editor->Text1[2]->text(), QStringLiteral("Hill, North"));
    EXPECT_TRUE(editor->Option1[1]->isChecked());
    const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QTest::qWait(50);
        EXPECT_TRUE(editor->grab().save(shots + "/object-editor-quoted-label.png"));
    }
    ASSERT_TRUE(editor->Save(path));
    EXPECT_EQ(testsupport::ReadFile(path), "\xEF\xBB\xBFVelatra Labels\r\nFF,45.5,-73.5,\"Hill, North\",1,0\r\n"
                                           "FF,45.5 N,7.5,Peak\r\n");
}

// Labels under a track's name load as labels; Save will not write them
// under a name the map draws as a track, and says why.
TEST_F(ObjectEditor, LabelsKeepTheirKindAndAreSavedOnlyAsLabels) {
    const QString path = dir.filePath("places.plt");
    const QByteArray bytes = "Velatra Labels\r\nFF,45.50000,-73.50000,Town Hall,2,FF00\r\n";
    testsupport::WriteFile(path, bytes);
    {
        testsupport::MessageCapture ok(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(path));
        ASSERT_EQ(ok.messages().size(), 1u);
        EXPECT_TRUE(ok.messages()[0].text.contains(QStringLiteral("places.plt: line 1: the file holds labels")));
    }
    EXPECT_EQ(editor->ObjectLabelMode, 1);
    EXPECT_EQ(rows().at(1), QStringLiteral("FF,45.50000,-73.50000,Town Hall,2,FF00"));
    {
        testsupport::MessageCapture ok(MsgResult::Ok);
        EXPECT_FALSE(editor->Save(path));
        ASSERT_EQ(ok.messages().size(), 1u);
        EXPECT_TRUE(ok.messages()[0].text.contains(QStringLiteral("places.plt: labels are saved under a name ending in .dat")))
            << ok.messages()[0].text.toStdString();
    }
    EXPECT_EQ(testsupport::ReadFile(path), bytes);
    ASSERT_TRUE(editor->Save(dir.filePath("places.dat")));
    EXPECT_EQ(testsupport::ReadFile(dir.filePath("places.dat")), bytes);
}

// Width and colour change their own fields of the style line only.
TEST_F(ObjectEditor, StyleEditsKeepTheRestOfTheStyleLine) {
    const QString path = dir.filePath("L5style.plt");
    testsupport::WriteFile(path, "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                                 "Reserved 3\r\n0,2,255,\"Main, old\",0,0,2,8421376\r\n0\r\n");
    ASSERT_TRUE(editor->Load(path));
    editor->Text2->setText(QStringLiteral("4"));
    emit editor->Text2->textEdited(QStringLiteral("4"));
    EXPECT_EQ(rows().at(4), QStringLiteral("0,4,255,\"Main, old\",0,0,2,8421376"));
}

// The editor draws a temporary copy of its rows; what the drawing says
// names the user's file.
TEST_F(ObjectEditor, DrawNamesTheUsersFileNotItsTemporaryCopy) {
    QMdiArea area;
    auto* w = new frmPic;
    area.addSubWindow(w);
    area.show();
    area.setActiveSubWindow(w);
    ASSERT_EQ(area.currentSubWindow(), w);
    neighbourLinks().documentArea = [&area] { return &area; };
    editor->NewLines();
    clickAt(1, 1, 0);
    clickAt(2, 2, 0);
    editor->List1->item(7)->setText(QStringLiteral("hello there"));
    testsupport::MessageCapture ok(MsgResult::Ok);
    editor->Draw();
    neighbourLinks().documentArea = nullptr;
    ASSERT_EQ(ok.messages().size(), 1u);
    const QString text = ok.messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("L1X-line00.plt: line 8: expected a point"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("vltmp"))) << text.toStdString();
}

// Edit > Draw objects > Text labels over a labels file with bad lines: the
// rest is drawn, and the message after the drawing names each line passed
// over with its file and why.
TEST_F(ObjectEditor, TextLabelsNameTheLinesTheyPassOver) {
    testsupport::WriteFile(dir.filePath("hills.dat"), "Velatra Labels\r\nFF,45.5,-73.5,Good,0,-1\r\n"
                                                      "FF,45.9 N,-73.1,BadLat,0,-1\r\nFF,45.4,-73.2,Odd,x,-1\r\n");
    frmPic w;
    w.Pictype = 1;
    w.lon1 = w.lon4 = -74.0f;
    w.lon2 = w.lon3 = -72.5f;
    w.lat1 = w.lat2 = 46.3f;
    w.lat3 = w.lat4 = 45.0f;
    w.Picture1->setPictureSize(480, 360);
    w.Picture1->image().fill(qRgb(255, 255, 255));
    SetTaskCodeForTests(1);
    DrawObjectFilesOnPicture(&w, QStringLiteral("*.dat"), false);
    SetTaskCodeForTests(0);
    testsupport::MessageCapture ok(MsgResult::Ok);
    ReportObjectFileProblems();
    ASSERT_EQ(ok.messages().size(), 1u);
    const QString text = ok.messages()[0].text;
    EXPECT_TRUE(text.contains("hills.dat: line 3: latitude \"45.9 N\" is not a number")) << text.toStdString();
    EXPECT_TRUE(text.contains("hills.dat: line 4: style \"x\" is not a placement")) << text.toStdString();
    EXPECT_FALSE(text.contains("line 1")) << text.toStdString();
    // Both good labels were drawn: red markers on the white picture.
    int red = 0;
    const QImage& image = w.Picture1->image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
    EXPECT_GT(red, 0);
}

// Draw objects over a labels file of many lines, half of them bad: the
// message keeps a few notes and counts the rest; its face says how many of
// the lines it leaves out its details really list, never "them all".
TEST_F(ObjectEditor, AMessageOfManyBadLinesSaysWhatItsDetailsList) {
    constexpr int kLines = 20000;
    QByteArray content = "Velatra Labels\r\n";
    for (int i = 0; i < kLines; ++i)
        content += i % 2 ? QByteArray("FF,45.5,-73.5,Good,0,-1\r\n") : QByteArray("FF,45.9 N,-73.1,Bad,0,-1\r\n");
    testsupport::WriteFile(dir.filePath("hills.dat"), content);
    frmPic w;
    w.Pictype = 1;
    w.lon1 = w.lon4 = -74.0f;
    w.lon2 = w.lon3 = -72.5f;
    w.lat1 = w.lat2 = 46.3f;
    w.lat3 = w.lat4 = 45.0f;
    w.Picture1->setPictureSize(480, 360);
    SetTaskCodeForTests(1);
    DrawObjectFilesOnPicture(&w, QStringLiteral("*.dat"), false);
    SetTaskCodeForTests(0);
    testsupport::MessageCapture ok(MsgResult::Ok);
    ReportObjectFileProblems();
    ASSERT_EQ(ok.messages().size(), 1u);
    const QString text = ok.messages()[0].text;
    const MessageLayout layout = LayOutMessage(text);
    const auto notes = [](const QString& lines) {
        const QStringList all = lines.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        return std::count_if(all.begin(), all.end(), [](const QString& l) { return l.contains(QStringLiteral("hills.dat: line ")); });
    };
    const qint64 onFace = notes(layout.shown);
    const qint64 inDetails = notes(layout.details);
    ASSERT_GT(inDetails, onFace);
    const QRegularExpression moreLine(QStringLiteral("^\u2026 and (\\d+) more \\(Show Details\\.\\.\\. lists (\\d+) of them\\)$"));
    const QStringList face = layout.shown.split(QLatin1Char('\n'));
    QRegularExpressionMatch m;
    for (const QString& line : face)
        if (const QRegularExpressionMatch found = moreLine.match(line); found.hasMatch()) m = found;
    ASSERT_TRUE(m.hasMatch()) << layout.shown.toStdString();
    EXPECT_EQ(m.captured(1).toLongLong(), kLines / 2 - onFace);
    EXPECT_EQ(m.captured(2).toLongLong(), inDetails - onFace);
}

// The user's language, set for one test and put back afterwards, as the
// program reads it (LC_ALL first).
class LanguageSetting {
public:
    explicit LanguageSetting(const char* locale) {
        const char* kept = std::getenv("LC_ALL");
        m_had = kept != nullptr;
        if (kept) m_kept = kept;
        setenv("LC_ALL", locale, 1);
    }
    ~LanguageSetting() {
        if (m_had) setenv("LC_ALL", m_kept.c_str(), 1);
        else unsetenv("LC_ALL");
    }

private:
    std::string m_kept;
    bool m_had = false;
};

// Files of another language's code page or of characters this machine's
// code page writes otherwise, loaded under Japanese settings: a Save with
// no change writes every byte back as it was; an edited row is the only
// line that changes, and it reads back as edited. A Windows-1251 labels
// file (its bytes are no Shift-JIS), Shift-JIS names beginning with and
// holding an ideographic space (81 40), which stays in the field, and a
// track whose description holds an NEC-coded character (EE E0, which
// Shift-JIS also writes as FB FC).
TEST_F(ObjectEditor, RowsNotEditedAreSavedByteForByte) {
    const LanguageSetting japanese("ja_JP.UTF-8");
    const QByteArray labels = "Velatra Labels\r\n";
    const QByteArray trackHeader = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                                   "Reserved 3\r\n";
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
        int editedRow;          // a data row whose latitude is typed anew
        int textRow;            // a row whose text field is checked, -1 for none
        QString text;           // that field as the editor shows it
    } cases[] = {
        {"Windows-1251", "russian.dat",
         labels + "FF,45.50000,73.50000,\x80\xEE\xF0\x90\xE5,0,-1\r\n"
                  "FF00,20.00000,30.00000,\xCC\xEE\xF1\xEA\xE2\xE0,4,FFFFFF\r\n"
                  "FF, 21.5, 31.5, \xCF\xE5\xF0\xEC\xFC ,1,-1\r\n",
         2, -1, {}},
        {"Shift-JIS ideographic space", "japan.dat",
         labels + "FF,35.68000,139.77000,\x81\x40\x93\x8C\x8B\x9E,0,-1\r\n"
                  "FF,34.69000,135.50000,\x91\xE5\x8D\xE3\x81\x40\xD0\xC5\xD0,2,-1\r\n",
         2, 1, QStringLiteral("\u3000\u6771\u4EAC")},
        {"NEC-coded", "L1x-nec.plt",
         trackHeader + "0,2,255,\xEE\xE0 road\r\n2\r\n45.10000,7.20000,1,0\r\n45.20000,7.30000,0,12\r\n", 7, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        testsupport::WriteFile(path, c.bytes);
        testsupport::MessageCapture said(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(path));
        EXPECT_TRUE(said.messages().empty()) << said.messages().front().text.toStdString();
        if (c.textRow >= 0) {
            EXPECT_EQ(getprm(rows().value(c.textRow), 4), c.text);
            editor->List1->setCurrentRow(c.textRow, QItemSelectionModel::ClearAndSelect);
            EXPECT_EQ(editor->Text1[2]->text(), c.text);
        }

        // Untouched, whatever rows were looked at.
        const QString untouched = dir.filePath(QStringLiteral("untouched ") + QString::fromLatin1(c.file));
        ASSERT_TRUE(editor->Save(untouched));
        EXPECT_EQ(testsupport::ReadFile(untouched), c.bytes);

        // One row edited.
        editor->List1->setCurrentRow(c.editedRow, QItemSelectionModel::ClearAndSelect);
        QLineEdit* latitude = editor->Text1[0];
        latitude->selectAll();
        QTest::keyClicks(latitude, QStringLiteral("12.25"));
        const QString edited = rows().value(c.editedRow);
        ASSERT_TRUE(edited.startsWith(QStringLiteral("12.25000,")) || edited.contains(QStringLiteral(",12.25000,")))
            << edited.toStdString();
        const QString saved = dir.filePath(QStringLiteral("edited ") + QString::fromLatin1(c.file));
        ASSERT_TRUE(editor->Save(saved));
        const QList<QByteArray> before = c.bytes.split('\n');
        const QList<QByteArray> after = testsupport::ReadFile(saved).split('\n');
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (i == c.editedRow) EXPECT_NE(after[i], before[i]);
            else EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
        }
        ASSERT_TRUE(editor->Load(saved));
        EXPECT_EQ(rows().value(c.editedRow), edited);
    }
}

// Files as other programs write them, loaded and saved by the editor: with
// no change every byte comes back (line ends, a last line without one,
// blank lines, marks, blanks inside fields and at a line's ends, a
// spreadsheet's quoted header, another language's code page);
// with one box of one row typed anew, that row is the only line that
// changes, only in the typed field, and it keeps its line end.
TEST_F(ObjectEditor, SavesKeepLineEndsAndTheBytesOfUntouchedFields) {
    auto utf16le = [](const QByteArray& latin1) {
        QByteArray out("\xFF\xFE");
        for (const char c : latin1) out += QByteArray(1, c) + QByteArray(1, '\0');
        return out;
    };
    const QByteArray trackHeader = "OziExplorer Track Point File Version 2.1\nWGS 84\nAltitude is in metre\n"
                                   "Reserved 3\n0,2,255,road\n2\n";
    const struct {
        const char* name;
        const char* locale;
        const char* file;
        QByteArray bytes;
        int row;               // the row edited
        int box;               // the box typed into: 0 latitude, 2 text
        QString typed;
        QByteArray line;       // that row's line in the file, without its end
        QByteArray edited;     // the same line after the edit
    } cases[] = {
        {"LF", "en_US.UTF-8", "lf.dat",
         "Velatra Labels\nFF,45.50000,73.50000,Town,0,-1\nFF00,20.00000,30.00000,Hill,4,FFFFFF\n", 2, 0,
         "12.25", "FF00,20.00000,30.00000,Hill,4,FFFFFF", "FF00,12.25000,30.00000,Hill,4,FFFFFF"},
        {"no final line end", "en_US.UTF-8", "open.dat",
         "Velatra Labels\r\nFF,45.50000,73.50000,Town,0,-1\r\nFF00,20.00000,30.00000,Hill,4,FFFFFF", 2, 2, "Dale",
         "FF00,20.00000,30.00000,Hill,4,FFFFFF", "FF00,20.00000,30.00000,Dale,4,FFFFFF"},
        {"CR LF and LF mixed", "en_US.UTF-8", "mixed.dat",
         "Velatra Labels\r\nFF,45.50000,73.50000,Town,0,-1\nFF00,20.00000,30.00000,Hill,4,FFFFFF\r\n", 1, 0,
         "12.25", "FF,45.50000,73.50000,Town,0,-1", "FF,12.25000,73.50000,Town,0,-1"},
        {"blank lines and an empty last line", "en_US.UTF-8", "blank.dat",
         "Velatra Labels\n\nFF,45.5,73.5,Town,0,-1\n  \nFF00,20,30,Hill,4,FFFFFF\n\n", 2, 0, "12.25",
         "FF00,20,30,Hill,4,FFFFFF", "FF00,12.25000,30,Hill,4,FFFFFF"},
        {"UTF-8 mark", "en_US.UTF-8", "mark.dat",
         "\xEF\xBB\xBFVelatra Labels\nFF,45.5,73.5,Z\xC3\xBCrich,0,-1\n", 1, 0, "12.25",
         "FF,45.5,73.5,Z\xC3\xBCrich,0,-1", "FF,12.25000,73.5,Z\xC3\xBCrich,0,-1"},
        {"UTF-16 mark", "en_US.UTF-8", "unicode.dat",
         utf16le("Velatra Labels\nFF,45.5,73.5,Town,0,-1\nFF00,20,30,Hill,4,FFFFFF\n"), 1, 2, "Dale",
         utf16le("FF,45.5,73.5,Town,0,-1").mid(2), utf16le("FF,45.5,73.5,Dale,0,-1").mid(2)},
        {"blanks inside fields", "en_US.UTF-8", "blanks.dat",
         "Velatra Labels\r\nFF, 45.5 ,73.5,Town  ,0,-1\r\nFF,1.5,2.5,\" Big Town \" ,2,-1\r\n", 1, 0, "12.25",
         "FF, 45.5 ,73.5,Town  ,0,-1", "FF,12.25000,73.5,Town  ,0,-1"},
        {"Windows-1251 under Japanese settings, latitude", "ja_JP.UTF-8", "russian.dat",
         "Velatra Labels\nFF,45.50000,73.50000,\x80\xEE\xF0\x90\xE5,0,-1\n"
         "FF00,20.00000,30.00000,\xCC\xEE\xF1\xEA\xE2\xE0,4,FFFFFF\n",
         1, 0, "12.25", "FF,45.50000,73.50000,\x80\xEE\xF0\x90\xE5,0,-1",
         "FF,12.25000,73.50000,\x80\xEE\xF0\x90\xE5,0,-1"},
        {"Windows-1251 under Japanese settings, text", "ja_JP.UTF-8", "russian2.dat",
         "Velatra Labels\r\nFF,45.5,73.5,\x80\xEE\xF0\x90\xE5,0,-1\r\n"
         "ff,20.0,30.0,\xCC\xEE\xF1\xEA\xE2\xE0,4,-1\r\n",
         2, 2, "Kazan", "ff,20.0,30.0,\xCC\xEE\xF1\xEA\xE2\xE0,4,-1", "ff,20.0,30.0,Kazan,4,-1"},
        {"Shift-JIS under Russian settings", "ru_RU.UTF-8", "japan.dat",
         "Velatra Labels\nFF,35.68,139.77,\x81\x40\x93\x8C\x8B\x9E,0,-1\n", 1, 0, "12.25",
         "FF,35.68,139.77,\x81\x40\x93\x8C\x8B\x9E,0,-1", "FF,12.25000,139.77,\x81\x40\x93\x8C\x8B\x9E,0,-1"},
        {"track, LF", "en_US.UTF-8", "L1x-lf.plt", trackHeader + "45.1,7.2,1,0\n45.2,7.3,0,12\n", 7, 0, "12.25",
         "45.2,7.3,0,12", "12.25000,7.3,0,12"},
        {"blanks and tabs at the lines' ends", "pl_PL.UTF-8", "edges.dat",
         "Velatra Labels  \r\nFF,45.5,7.5,Tab\there,0,-1 \r\n  FF,45.6,7.6,\xA3\xF3d\x9F,1,-1\t\r\n", 2, 0, "12.25",
         "  FF,45.6,7.6,\xA3\xF3d\x9F,1,-1\t", "  FF,12.25000,7.6,\xA3\xF3d\x9F,1,-1\t"},
        {"a spreadsheet's header and quotes", "en_US.UTF-8", "sheet.dat",
         "\"Velatra Labels\",,,,,\r\nFF,45.5,7.5,\"Town, North\",0,-1\r\n"
         "\"FF\",45.6,7.6,\"He said \"\"hi\"\"\",1,-1\r\n",
         2, 0, "12.25", "\"FF\",45.6,7.6,\"He said \"\"hi\"\"\",1,-1", "\"FF\",12.25000,7.6,\"He said \"\"hi\"\"\",1,-1"},
        {"more decimals than the editor writes", "en_US.UTF-8", "precise.dat",
         "Velatra Labels\r\nFF,45.123456,-7.1234567,Name,0,-1\r\n", 1, 2, "Dale",
         "FF,45.123456,-7.1234567,Name,0,-1", "FF,45.123456,-7.1234567,Dale,0,-1"},
        {"track, blanks at the lines' ends", "ru_RU.UTF-8", "L1x-edges.plt",
         trackHeader + " 45.1 , 7.2 ,1,0 \n45.2,7.3,0,12\t\n", 6, 0, "12.25", " 45.1 , 7.2 ,1,0 ",
         "12.25000, 7.2 ,1,0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageSetting language(c.locale);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        testsupport::WriteFile(path, c.bytes);
        testsupport::MessageCapture said(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(path));
        EXPECT_TRUE(said.messages().empty()) << said.messages().front().text.toStdString();

        const QString untouched = dir.filePath(QStringLiteral("untouched ") + QString::fromLatin1(c.file));
        ASSERT_TRUE(editor->Save(untouched));
        EXPECT_EQ(testsupport::ReadFile(untouched), c.bytes);

        editor->List1->setCurrentRow(c.row, QItemSelectionModel::ClearAndSelect);
        QLineEdit* box = editor->Text1[c.box];
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        const QString edited = rows().value(c.row);
        const QString saved = dir.filePath(QStringLiteral("edited ") + QString::fromLatin1(c.file));
        ASSERT_TRUE(editor->Save(saved));
        ASSERT_EQ(c.bytes.count(c.line), 1);
        QByteArray expected = c.bytes;
        expected.replace(c.line, c.edited);
        EXPECT_EQ(testsupport::ReadFile(saved), expected);
        ASSERT_TRUE(editor->Load(saved));
        if (c.box == 0) EXPECT_EQ(getprm(rows().value(c.row), c.row > 5 ? 1 : 2), QStringLiteral("12.25000"));
        else EXPECT_EQ(getprm(rows().value(c.row), 4), c.typed);
        EXPECT_EQ(getprm(rows().value(c.row), c.row > 5 ? 3 : 4), getprm(edited, c.row > 5 ? 3 : 4));
    }
}

namespace {

// Types the text into the box as keys do, letters of any script included.
void typeText(QLineEdit* box, const QString& text) {
    box->selectAll();
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The five languages the editor's files are tried under: the code page
// each reads 8-bit lines in differs (1252, 1251, 932, 1250).
const char* const kLanguages[] = {"C", "en_US.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", "pl_PL.UTF-8"};

// A labels file's lines drawn alone on a small map around 45.5 N, 73.5 W,
// boxes drawn unless `transparent` (DrawTransparent).
QImage drawnLabels(const QString& path, const QByteArray& bytes, bool transparent = false) {
    testsupport::WriteFile(path, bytes);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    ObjectDrawTarget target;
    target.image = &image;
    target.geo.Pictype = 1;
    target.geo.lon1 = target.geo.lon4 = -74;
    target.geo.lon2 = target.geo.lon3 = -73;
    target.geo.lat1 = target.geo.lat2 = 46;
    target.geo.lat3 = target.geo.lat4 = 45;
    target.geo.ScaleWidth = target.geo.ScaleHeight = 100;
    target.labelFont = LabelFont(QStringLiteral("DejaVu Sans"), 8, false, false);
    target.drawTransparent = transparent;
    DrawLabelsFile(path, false, target);
    return image;
}

} // namespace

// Label and track rows as other programs write them (a lone quote, quoted
// fields, four to seven fields, blanks and tabs), under five languages:
// the editor shows each label's text, placement and box as the map draws
// the line (the line drawn alone and the row the editor shows drawn alone
// give the same pixels), and a Save with no change writes every byte back,
// the short rows the load completed and the fields it does not read
// included.
TEST_F(ObjectEditor, RowsShowWhatTheMapDrawsAndSaveUntouchedUnderEveryLanguage) {
    const struct {
        const char* line;
        const char* text;    // the text the map draws and the editor shows
        int style;
        // "" for no back field: the editor completes the row as having none
        // ("-1"), and a map draws it so under the program's own setting
        // (DrawTransparent, on unless the user turns it off).
        const char* back;
    } labels[] = {
        {"FF,45.5,-73.5,12\" gun,2,FF00", "12 gun", 2, "FF00"},
        {"FF,45.5,-73.5,\"Hill, North\",1,0", "Hill, North", 1, "0"},
        {"FF,45.5,-73.5, \"Say \"\"hi\"\"\" ,3,-1", "Say \"hi\"", 3, "-1"},
        {"FF,45.5,-73.5,\"Open,0,-1", "Open", 0, "-1"},
        {"FF,45.5,-73.5,\"Half\" done,4,FF0000", "Half done", 4, "FF0000"},
        {"FF00,45.5,-73.5,Four", "Four", 0, ""},
        {"FF,45.5,-73.5,Five,3", "Five", 3, ""},
        {"FF,45.5,-73.5,Six,1,-1", "Six", 1, "-1"},
        {"FF,45.5,-73.5,Seven,2,-1,x", "Seven", 2, "-1"},
        {"\tFF , 45.5\t,-73.5 ,  Tab and spaces \t,1 ,FF00 \t", "Tab and spaces", 1, "FF00"},
    };
    QByteArray labelsFile = "Velatra Labels\r\n";
    for (const auto& c : labels) labelsFile += QByteArray(c.line) + "\r\n";
    const struct {
        const char* line;
        const char* code;
        const char* altitude;
    } points[] = {
        {"45.10000,-73.20000,1,120", "1", "120"},
        {"45.2,-73.3,0,130,extra", "0", "130"},
        {"45.3,-73.4,0,140,x,y", "0", "140"},
        {"45.4,-73.5,0,150,46008.3,17-Dec-25,07:31:02", "0", "150"},
        {" 45.5 ,\t-73.6\t, 0 , 160 \t", "0", "160"},
        {"45.6,-73.7,0,\"170\"", "0", "170"},
        {"45.7,-73.8,0", "0", ""},
    };
    QByteArray trackFile = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                           "Reserved 3\r\n0,2,255,road\r\n7\r\n";
    for (const auto& p : points) trackFile += QByteArray(p.line) + "\r\n";

    // The file written, loaded with its one remark, and saved under another
    // name untouched: the same bytes come back.
    const auto loadWithRemark = [&](const QString& name, const QByteArray& bytes, const QString& remark) {
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, bytes);
        testsupport::MessageCapture said(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(path));
        ASSERT_EQ(said.messages().size(), 1u);
        EXPECT_EQ(said.messages()[0].text, remark);
    };
    const auto expectSavedUntouched = [&](const QString& name, const QByteArray& bytes) {
        const QString untouched = dir.filePath(name);
        ASSERT_TRUE(editor->Save(untouched));
        EXPECT_EQ(testsupport::ReadFile(untouched), bytes);
    };

    for (const char* locale : kLanguages) {
        SCOPED_TRACE(locale);
        const LanguageSetting language(locale);
        loadWithRemark(QStringLiteral("quotes.dat"), labelsFile,
                       QStringLiteral("quotes.dat was loaded with these remarks:\nquotes.dat: line 10: fields after "
                                      "the sixth (colour, latitude, longitude, text, style, back) are not read; Save "
                                      "keeps them until the row is edited"));
        ASSERT_EQ(editor->List1->count(), 1 + int(std::size(labels)));
        for (int i = 0; i < int(std::size(labels)); ++i) {
            const auto& c = labels[i];
            SCOPED_TRACE(c.line);
            LabelRow drawn;
            ASSERT_EQ(ParseLabelLine(QString::fromUtf8(c.line), drawn), QString());
            editor->List1->setCurrentRow(i + 1, QItemSelectionModel::ClearAndSelect);
            EXPECT_EQ(editor->Text1[2]->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(drawn.text, editor->Text1[2]->text());
            EXPECT_TRUE(editor->Option1[std::size_t(c.style)]->isChecked());
            const bool noBackField = *c.back == '\0';
            EXPECT_EQ(editor->Check1->isChecked(), noBackField || QByteArray(c.back) == "-1");
            // The line as the map draws it is the label the editor shows.
            const QString shown = QStringLiteral("%1,45.5,-73.5,%2,%3,%4")
                                      .arg(QString::fromUtf8(QByteArray(c.line).trimmed().split(',').front().trimmed()),
                                           JoinObjectFields({editor->Text1[2]->text()}), QString::number(c.style),
                                           noBackField ? QStringLiteral("-1") : QString::fromLatin1(c.back));
            const QImage fromLine = drawnLabels(dir.filePath("line.dat"),
                                                QByteArray("Velatra Labels\r\n") + c.line + "\r\n", noBackField);
            const QImage fromShown =
                drawnLabels(dir.filePath("shown.dat"), "Velatra Labels\r\n" + shown.toUtf8() + "\r\n", noBackField);
            EXPECT_NE(fromLine.pixel(50, 50), qRgb(255, 255, 255)) << "nothing drawn";
            EXPECT_TRUE(fromLine == fromShown) << shown.toStdString();
        }
        expectSavedUntouched(QStringLiteral("untouched quotes.dat"), labelsFile);

        loadWithRemark(QStringLiteral("L1x-fields.plt"), trackFile,
                       QStringLiteral("L1x-fields.plt was loaded with these remarks:\nL1x-fields.plt: line 8: fields "
                                      "after the fourth (latitude, longitude, code, altitude) are not read (on this "
                                      "line and 2 more); Save keeps them until the row is edited"));
        for (int i = 0; i < int(std::size(points)); ++i) {
            SCOPED_TRACE(points[i].line);
            TrackPoint drawn;
            ASSERT_EQ(ParseTrackPoint(QString::fromUtf8(points[i].line), drawn), QString());
            editor->List1->setCurrentRow(kTrackHeaderRows + i, QItemSelectionModel::ClearAndSelect);
            EXPECT_EQ(editor->Text1[2]->text(), QString::fromLatin1(points[i].code));
            EXPECT_EQ(editor->Text1[3]->text(), QString::fromLatin1(points[i].altitude));
            EXPECT_EQ(editor->Text1[2]->text() == QLatin1String("1"), drawn.startsSegment);
        }
        expectSavedUntouched(QStringLiteral("L1x-untouched.plt"), trackFile);
    }
}

// Rows the editor once deleted or rewrote on a save with no change: a label
// row of colour and position alone, rows ending in a no-break space (UTF-8
// C2 A0, code page A0) or another blank beyond ASCII, lines the program
// cannot read, a Shift-JIS lead byte just before a line end. Under five
// languages each file loads with its remarks, checked whole, and a Save
// with no change writes every byte back.
TEST_F(ObjectEditor, ShortBlankEndedAndUnreadableRowsSaveUntouchedUnderEveryLanguage) {
    const QByteArray labels = "Velatra Labels\r\n";
    const QByteArray trackHeader = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                                   "Reserved 3\r\n0,2,255,road\r\n2\r\n";
    const QString kept = QStringLiteral("; the line is not loaded as a row, and Save writes it back as it stands "
                                        "whatever is edited");
    const struct {
        const char* file;
        QByteArray bytes;
        int rows;             // rows the editor shows
        QStringList remarks;  // "" before each: "<file>: line N: "
    } cases[] = {
        {"three.dat", labels + "FF,46.01,-73.29\r\nFF,45.5,-73.5,Town,0,-1\r\n", 3,
         {QStringLiteral("line 2: a row of 3 fields (colour, latitude, longitude) has no text, and a map draws no "
                         "label for it; it is loaded as \"FF,46.01,-73.29,,0,-1\" and Save keeps the line as it stands "
                         "until the row is edited, which writes all six fields")}},
        {"nbsp-utf8.dat", labels + "FF,45.5,-73.5,Town\xC2\xA0\r\nFF,45.6,-73.6,Hill,2,-1\xC2\xA0\r\n", 3, {}},
        {"nbsp-1252.dat", labels + "FF,45.5,-73.5,Town\xA0\r\nFF,45.6,-73.6,Hill\xA0\n", 3, {}},
        {"nbsp-after-blanks.dat", labels + "FF,45.5,-73.5,Town \xC2\xA0\t\r\n\xC2\xA0" "FF,45.6,-73.6,Hill\r\n", 3, {}},
        {"other-blanks.dat",
         labels + "FF,45.5,-73.5,Town\xE2\x80\xAF\r\nFF,45.6,-73.6,Hill\xE2\x80\x83\r\nFF,45.7,-73.7,Dale\xE3\x80\x80\r\n",
         4, {}},
        {"unreadable.dat",
         labels + "ZZ,45.5,-73.5,Town,0,-1\r\nFF,45.6,-73.6,Hill\r\nFF,north,-73.5,Dale\r\nFF,45.5\r\n\r\n"
                  "FF,45.7,-73.7,Dale,0,-1",
         3,
         {QStringLiteral("line 2: colour \"ZZ\" is not hexadecimal") + kept,
          QStringLiteral("line 4: latitude \"north\" is not a number (decimal degrees, north positive)") + kept,
          QStringLiteral("line 5: expected a label \"colour,latitude,longitude,text,style,back\", found 2 field(s)") +
              kept}},
        {"L1x-unreadable.plt", trackHeader + "45.1,-73.2,1,0\xC2\xA0\r\nrubbish\r\n45.2,-73.3,0,0\r\n",
         kTrackHeaderRows + 2,
         {QStringLiteral("line 8: expected a point \"latitude,longitude,code,altitude\", found \"rubbish\"") + kept}},
        {"lead-byte.dat", labels + "FF,35.68,139.77,\x93\x8C\x82\nFF,34.69,135.50,\x91\xE5\x8D\xE3\x82\r\n", 3, {}},
    };
    for (const char* locale : kLanguages) {
        const LanguageSetting language(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + ", " + c.file);
            const QString name = QString::fromLatin1(c.file);
            const QString path = dir.filePath(name);
            testsupport::WriteFile(path, c.bytes);
            testsupport::MessageCapture said(MsgResult::Ok);
            ASSERT_TRUE(editor->Load(path));
            if (c.remarks.isEmpty()) {
                EXPECT_TRUE(said.messages().empty()) << said.messages().front().text.toStdString();
            } else {
                QStringList lines{name + QStringLiteral(" was loaded with these remarks:")};
                for (const QString& remark : c.remarks) lines << name + QStringLiteral(": ") + remark;
                ASSERT_EQ(said.messages().size(), 1u);
                EXPECT_EQ(said.messages()[0].text, lines.join(QLatin1Char('\n')));
            }
            EXPECT_EQ(editor->List1->count(), c.rows);
            const QString untouched = dir.filePath(QStringLiteral("untouched ") + name);
            ASSERT_TRUE(editor->Save(untouched));
            EXPECT_EQ(testsupport::ReadFile(untouched), c.bytes);
        }
    }
}

// A label row of colour and position alone is a label without text: typed
// a text, it is written with all six fields, the bytes of the fields left
// alone kept. A line the program cannot read stays where it was through an
// edit and through the deletion of the row before it.
TEST_F(ObjectEditor, AShortRowIsCompletedByAnEditAndUnreadLinesOutliveDeletes) {
    const QByteArray bytes = "Velatra Labels\r\nFF,45.5,-73.5,Town,0,-1\r\nZZ,garbage\r\nFF,46.01,-73.29\r\n"
                             "FF,45.6,-73.6,Dale,0,-1\n";
    for (const char* locale : kLanguages) {
        SCOPED_TRACE(locale);
        const LanguageSetting language(locale);
        const QString path = dir.filePath(QStringLiteral("short.dat"));
        testsupport::WriteFile(path, bytes);
        testsupport::MessageCapture said(MsgResult::Ok);
        ASSERT_TRUE(editor->Load(path));
        ASSERT_EQ(rows(), (QStringList{"Velatra Labels", "FF,45.5,-73.5,Town,0,-1", "FF,46.01,-73.29,,0,-1",
                                       "FF,45.6,-73.6,Dale,0,-1"}));
        editor->List1->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(editor->Text1[2]->text(), QString());
        typeText(editor->Text1[2], QStringLiteral("Spot"));
        // No box the user did not choose: the row had no back colour.
        EXPECT_TRUE(editor->Check1->isChecked());
        EXPECT_EQ(rows().value(2), QStringLiteral("FF,46.01000,-73.29000,Spot,0,-1"));
        const QString edited = dir.filePath(QStringLiteral("edited.dat"));
        ASSERT_TRUE(editor->Save(edited));
        EXPECT_EQ(testsupport::ReadFile(edited), "Velatra Labels\r\nFF,45.5,-73.5,Town,0,-1\r\nZZ,garbage\r\n"
                                                 "FF,46.01,-73.29,Spot,0,-1\r\nFF,45.6,-73.6,Dale,0,-1\n");

        editor->List1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        editor->DeleteRows();
        const QString deleted = dir.filePath(QStringLiteral("deleted.dat"));
        ASSERT_TRUE(editor->Save(deleted));
        EXPECT_EQ(testsupport::ReadFile(deleted), "Velatra Labels\r\nZZ,garbage\r\n"
                                                  "FF,46.01,-73.29,Spot,0,-1\r\nFF,45.6,-73.6,Dale,0,-1\n");
    }
}

// A file whose last line the editor cannot read and that ends without a
// line end keeps that line, and every row written after it gets a line of
// its own: a row added, added and then moved, added after the last row was
// edited, added after the last row was deleted (the line then follows the
// row before); labels and tracks, CR LF, LF and UTF-16. Reloaded, every
// row comes back, only that line is named, and a track's count line counts
// the points loaded. The added row was glued to the kept line and lost.
TEST_F(ObjectEditor, RowsAfterAnUnreadableLastLineWithoutALineEndGetLinesOfTheirOwn) {
    auto utf16le = [](const QByteArray& latin1, bool mark = true) {
        QByteArray out = mark ? QByteArray("\xFF\xFE") : QByteArray();
        for (const char c : latin1) out += QByteArray(1, c) + QByteArray(1, '\0');
        return out;
    };
    auto lf = [](QByteArray bytes) { return bytes.replace("\r\n", "\n"); };
    const QByteArray labels = "Velatra Labels\r\nFF,45.50000,-73.50000,Alpha,0,-1\r\nFF,45.60000,-73.60000,Bravo,1,-1\r\n"
                              "trailing junk";
    const QByteArray track = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\n"
                             "Reserved 3\r\n0,2,255,road\r\n2\r\n45.10000,-73.20000,1,12\r\n45.20000,-73.30000,0,15\r\n"
                             "GPS lost";
    const struct {
        const char* file;
        QByteArray bytes;
        QByteArray kept;      // the unreadable last line, as the file holds it
        QByteArray lineEnd;   // the file's line end, likewise
    } files[] = {
        {"crlf.dat", labels, "trailing junk", "\r\n"},
        {"lf.dat", lf(labels), "trailing junk", "\n"},
        {"utf16.dat", utf16le(lf(labels)), utf16le("trailing junk", false), utf16le("\n", false)},
        {"L1x-crlf.plt", track, "GPS lost", "\r\n"},
        {"L1x-lf.plt", lf(track), "GPS lost", "\n"},
    };
    enum class Step { Added, AddedAndMoved, LastEditedThenAdded, LastDeletedThenAdded };
    const struct {
        const char* name;
        Step step;
    } steps[] = {
        {"added", Step::Added},
        {"added and moved", Step::AddedAndMoved},
        {"last row edited, then a row added", Step::LastEditedThenAdded},
        {"last row deleted, then a row added", Step::LastDeletedThenAdded},
    };
    for (const auto& f : files) {
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(f.file) + ", " + s.name);
            const QString path = dir.filePath(QString::fromLatin1(f.file));
            testsupport::WriteFile(path, f.bytes);
            {
                testsupport::MessageCapture said(MsgResult::Ok);
                ASSERT_TRUE(editor->Load(path));
                ASSERT_EQ(said.messages().size(), 1u);   // the kept line, named
            }
            const bool isTrack = editor->ObjectLabelMode == ObjectKind::Track;
            if (!ObjectAddMode()) editor->StartStopAdd();
            auto selectLast = [&] {
                editor->List1->setCurrentRow(editor->List1->count() - 1, QItemSelectionModel::ClearAndSelect);
            };
            selectLast();
            switch (s.step) {
            case Step::Added: clickAt(46.77f, -73.77f, 100); break;
            case Step::AddedAndMoved:
                clickAt(46.77f, -73.77f, 100);
                typeText(editor->Text1[0], QStringLiteral("46.5"));
                break;
            case Step::LastEditedThenAdded:
                typeText(editor->Text1[isTrack ? 3 : 2], isTrack ? QStringLiteral("99") : QStringLiteral("Edited"));
                selectLast();
                clickAt(46.77f, -73.77f, 100);
                break;
            case Step::LastDeletedThenAdded:
                editor->DeleteRows();
                selectLast();
                clickAt(46.77f, -73.77f, 100);
                break;
            }
            QStringList shown = rows();
            ASSERT_EQ(shown.size(), isTrack ? (s.step == Step::LastDeletedThenAdded ? 8 : 9)
                                            : (s.step == Step::LastDeletedThenAdded ? 3 : 4));
            // A track's count line shows, as points come and go, the count
            // Save writes.
            if (isTrack) EXPECT_EQ(shown[5], QString::number(shown.size() - kTrackHeaderRows));
            if (s.step == Step::AddedAndMoved) EXPECT_TRUE(shown.last().contains(QStringLiteral("46.50000"))) << shown.last().toStdString();

            const QString saved = dir.filePath(QStringLiteral("saved ") + QString::fromLatin1(f.file));
            ASSERT_TRUE(editor->Save(saved));
            const QByteArray bytes = testsupport::ReadFile(saved);
            // The kept line stands alone, between line ends of the file's
            // own kind; the file ends, as it did, without one.
            EXPECT_EQ(bytes.count(f.kept), 1);
            EXPECT_TRUE(bytes.contains(f.lineEnd + f.kept + f.lineEnd)) << bytes.toStdString();
            EXPECT_FALSE(bytes.endsWith(f.lineEnd));

            testsupport::MessageCapture said(MsgResult::Ok);
            ASSERT_TRUE(editor->Load(saved));
            ASSERT_EQ(said.messages().size(), 1u);
            const QString remark = said.messages()[0].text;
            EXPECT_TRUE(remark.contains(QStringLiteral("found 1 field(s)")) || remark.contains(QStringLiteral("found \"GPS lost\"")))
                << remark.toStdString();
            // Every row back, a track's count line as the editor showed it:
            // the points the reload loads.
            EXPECT_EQ(rows(), shown);
        }
    }
}

// Label rows of three, four and five fields have no back colour: the editor
// shows them transparent (the tick on), and an edit of their text, colour,
// placement or position writes "-1", so that no map draws a box the user
// did not choose, even with transparent labels turned off; a back colour
// the user chooses is written and drawn. An edit of such a row's text once
// wrote the contrast of its colour and a map drew it as a box.
TEST_F(ObjectEditor, ShortLabelRowsKeepNoBackColourThroughEveryEdit) {
    const char* const shortRows[] = {"FF,45.5,-73.5", "FF,45.5,-73.5,Four", "FF,45.5,-73.5,Five,3"};
    enum class Edit { Text, Colour, Style, Position, BackColour };
    const struct {
        const char* name;
        Edit edit;
    } edits[] = {
        {"text", Edit::Text},         {"colour", Edit::Colour},
        {"placement", Edit::Style},   {"position", Edit::Position},
        {"back colour chosen", Edit::BackColour},
    };
    for (const char* line : shortRows) {
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(line) + ", " + e.name);
            const QString path = dir.filePath(QStringLiteral("short.dat"));
            testsupport::WriteFile(path, QByteArray("Velatra Labels\r\n") + line + "\r\n");
            {
                testsupport::MessageCapture said(MsgResult::Ok);   // a row without text is named
                ASSERT_TRUE(editor->Load(path));
            }
            editor->List1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
            EXPECT_TRUE(editor->Check1->isChecked());
            EXPECT_EQ(getprm(rows().value(1), 6), QStringLiteral("-1"));
            QRgb ink = qRgb(255, 0, 0);
            switch (e.edit) {
            case Edit::Text: typeText(editor->Text1[2], QStringLiteral("Edited")); break;
            case Edit::Colour:
                testsupport::WhenModal<QColorDialog>([](QColorDialog* c) {
                    c->setCurrentColor(QColor(0, 0, 255));
                    c->accept();
                });
                editor->Command1->click();
                ink = qRgb(0, 0, 255);
                break;
            case Edit::Style: editor->Option1[2]->click(); break;
            case Edit::Position: typeText(editor->Text1[0], QStringLiteral("45.55")); break;
            case Edit::BackColour:
                testsupport::WhenModal<QColorDialog>([](QColorDialog* c) {
                    c->setCurrentColor(QColor(0, 255, 0));
                    c->accept();
                });
                editor->Command2->click();
                break;
            }
            const bool chosen = e.edit == Edit::BackColour;
            EXPECT_EQ(editor->Check1->isChecked(), !chosen);
            EXPECT_EQ(getprm(rows().value(1), 6), chosen ? QStringLiteral("FF00") : QStringLiteral("-1"))
                << rows().value(1).toStdString();
            const QString saved = dir.filePath(QStringLiteral("saved.dat"));
            ASSERT_TRUE(editor->Save(saved));
            const QByteArray bytes = testsupport::ReadFile(saved);
            EXPECT_TRUE(bytes.endsWith(chosen ? ",FF00\r\n" : ",-1\r\n")) << bytes.toStdString();
            // Drawn by the map with boxes on: the text (and marker) in its
            // colour on white, and nothing else unless a box was chosen.
            const QImage drawn = drawnLabels(dir.filePath(QStringLiteral("drawn.dat")), bytes);
            int inked = 0, boxed = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb p = drawn.pixel(x, y) & 0xFFFFFF;
                    if (p == (ink & 0xFFFFFF)) ++inked;
                    else if (p != 0xFFFFFF) ++boxed;
                }
            EXPECT_GT(inked, 0);
            if (chosen) EXPECT_GT(boxed, 0);
            else EXPECT_EQ(boxed, 0);
        }
    }
}

// A label added by a click copies the first label, text and all: its text
// is written with the first label's own bytes (here "Москва" in Windows-1251)
// under every language, whatever this machine reads them as; a first label
// the load completed gives its completed fields.
TEST_F(ObjectEditor, ClickedLabelsCopyTheFirstLabelInTheFilesOwnCodePage) {
    const QByteArray moscow = "\xCC\xEE\xF1\xEA\xE2\xE0";
    const struct {
        const char* name;
        QByteArray first;    // the first label's line
        QByteArray added;    // the line of the label clicked at 45.25 N, 73.75 W
    } cases[] = {
        {"six fields", "FF0000,45.50000,-73.50000," + moscow + ",1,-1",
         "FF0000,45.25000,-73.75000," + moscow + ",1,-1"},
        {"four fields", "FF, 45.5 ,-73.5," + moscow, "FF,45.25000,-73.75000," + moscow + ",0,-1"},
    };
    for (const char* locale : kLanguages) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + ", " + c.name);
            const LanguageSetting language(locale);
            const QByteArray bytes = "Velatra Labels\r\n" + c.first + "\r\n";
            const QString path = dir.filePath(QStringLiteral("moscow.dat"));
            testsupport::WriteFile(path, bytes);
            testsupport::MessageCapture said(MsgResult::Ok);
            ASSERT_TRUE(editor->Load(path));
            EXPECT_TRUE(said.messages().empty()) << said.messages().front().text.toStdString();
            if (!ObjectAddMode()) editor->StartStopAdd();
            clickAt(45.25f, -73.75f, 0);
            ASSERT_EQ(editor->List1->count(), 3);
            // The editor shows the copy's text as it shows the first one's.
            editor->List1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
            const QString firstText = editor->Text1[2]->text();
            editor->List1->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
            EXPECT_EQ(editor->Text1[2]->text(), firstText);
            const QString saved = dir.filePath(QStringLiteral("clicked.dat"));
            ASSERT_TRUE(editor->Save(saved));
            EXPECT_EQ(testsupport::ReadFile(saved), bytes + c.added + "\r\n");
        }
    }
}

// A text typed into a file whose lines are in a code page is written in
// that code page; one the code page cannot hold is refused with what to
// do, and nothing is written.
TEST_F(ObjectEditor, TypedTextIsWrittenInTheFilesCodePageOrRefused) {
    const LanguageSetting russian("ru_RU.UTF-8");
    const QByteArray bytes = "Velatra Labels\r\nFF0000,45.50000,-73.50000,\xCC\xEE\xF1\xEA\xE2\xE0,1,-1\r\n"
                             "FF,45.6,-73.6,Town,0,-1\r\n";
    const QString path = dir.filePath(QStringLiteral("russian.dat"));
    testsupport::WriteFile(path, bytes);
    ASSERT_TRUE(editor->Load(path));
    editor->List1->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    QLineEdit* text = editor->Text1[2];
    typeText(text, QStringLiteral("\u6771\u4EAC"));
    const QString refusedPath = dir.filePath(QStringLiteral("tokyo.dat"));
    {
        testsupport::MessageCapture said(MsgResult::Ok);
        EXPECT_FALSE(editor->Save(refusedPath));
        ASSERT_EQ(said.messages().size(), 1u);
        EXPECT_EQ(said.messages()[0].text,
                  QStringLiteral("Object file not saved:\ntokyo.dat: line 3: \"FF,45.60000,-73.60000,\u6771\u4EAC,0,-1\" "
                                 "holds characters (\u6771\u4EAC) that the file's code page (1251) cannot hold, and "
                                 "the file's other lines are written in that code page. Type the text in characters "
                                 "of that code page, or keep such labels in a labels file of their own (File > New > "
                                 "Labels), which holds any characters"));
    }
    EXPECT_FALSE(QFile::exists(refusedPath));
    EXPECT_TRUE(editor->modified());

    typeText(text, QStringLiteral("\u0422\u0432\u0435\u0440\u044C"));   // Тверь
    const QString saved = dir.filePath(QStringLiteral("tver.dat"));
    ASSERT_TRUE(editor->Save(saved));
    EXPECT_EQ(testsupport::ReadFile(saved),
              "Velatra Labels\r\nFF0000,45.50000,-73.50000,\xCC\xEE\xF1\xEA\xE2\xE0,1,-1\r\n"
              "FF,45.6,-73.6,\xD2\xE2\xE5\xF0\xFC,0,-1\r\n");
}

// --- The city picker ------------------------------------------------------------

TEST(CityPicker, OkWritesTheChosenPlaceOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cities.dat");
    testsupport::WriteFile(path, "FF,45.5,73.5,Montreal\r\nFF,46.8,71.2,Quebec\r\nFF,1,2\r\nFF,43.6,79.4,Alpha\r\n");
    terrain::state().pendingMapHeader.lon = 5;
    terrain::state().pendingMapHeader.lat = 6;
    {
        frmCity picker(nullptr, path);
        EXPECT_EQ(picker.Label1->text(),
                  QStringLiteral("3 entries\ncities.dat: no header on line 1: longitudes read as west-positive"));
        EXPECT_TRUE(picker.rowText(0).startsWith(QStringLiteral("Alpha ")));
        EXPECT_EQ(picker.shownText(0), QStringLiteral("Alpha"));
        picker.Command3_Click();   // nothing chosen yet
        EXPECT_EQ(terrain::state().pendingMapHeader.lon, 5.0f);
    }
    frmCity picker(nullptr, path);
    picker.selectRow(1);
    EXPECT_TRUE(picker.Label1->text().startsWith(QStringLiteral("Montreal\n")));
    picker.Command3_Click();
    EXPECT_FLOAT_EQ(terrain::state().pendingMapHeader.lon, -73.5f);
    EXPECT_FLOAT_EQ(terrain::state().pendingMapHeader.lat, 45.5f);

    frmCity empty(nullptr, dir.filePath("none.dat"));
    EXPECT_TRUE(empty.Label1->text().startsWith(QStringLiteral("0 entries")));
}

// What the picker says about its file (no header, a row left out) is
// longer than the picker is wide: it is shown whole, on as many lines as it
// takes, not cut at the picker's edge; a short word still takes one line.
TEST(CityPicker, WhatThePickerSaysOfItsFileIsShownWhole) {
    QTemporaryDir dir;
    const struct {
        const char* bytes;
        const char* says;
    } cases[] = {
        {"FF,45.5,73.5,Montreal\r\nFF,N46.8,71.2,Quebec\r\n", "the latitude \"N46.8\" is not a number"},
        {"Velatra Labels\r\nFF,45.5,73.5,Montreal\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = dir.filePath(QStringLiteral("Club cities, 2024.dat"));
        testsupport::WriteFile(path, c.bytes);
        frmCity picker(nullptr, path);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        QApplication::processEvents();
        EXPECT_TRUE(picker.Label1->text().contains(QString::fromUtf8(c.says)));
        const QFontMetrics metrics(picker.Label1->font());
        const QRect room = picker.Label1->contentsRect();
        const QRect needs = metrics.boundingRect(room, Qt::TextWordWrap, picker.Label1->text());
        EXPECT_LE(needs.width(), room.width()) << picker.Label1->text().toStdString();
        EXPECT_LE(needs.height(), room.height()) << picker.Label1->text().toStdString();
        if (!*c.says) EXPECT_LT(needs.height(), 2 * metrics.lineSpacing());
    }
}

// Shown as the map properties show it: the list takes the focus and makes a
// row current; only the user's own pick is taken by OK.
TEST(CityPicker, OnAShownWindowOkWithoutAPickKeepsTheCentre) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cities.dat");
    testsupport::WriteFile(path, "FF,45.5,73.5,Montreal\r\nFF,46.8,71.2,Quebec\r\n");
    terrain::state().pendingMapHeader.lon = 5;
    terrain::state().pendingMapHeader.lat = 6;
    {
        frmCity picker(nullptr, path);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        picker.activateWindow();
        picker.List1->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_FALSE(picker.chosen());
        QTest::mouseClick(picker.Command3, Qt::LeftButton);
        EXPECT_EQ(picker.result(), QDialog::Rejected);
        EXPECT_EQ(terrain::state().pendingMapHeader.lon, 5.0f);
        EXPECT_EQ(terrain::state().pendingMapHeader.lat, 6.0f);
    }
    frmCity picker(nullptr, path);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(picker.rowText(1).startsWith(QStringLiteral("Quebec")));
    const QRect quebec = picker.List1->visualRect(picker.List1->model()->index(1, 0));
    QTest::mouseClick(picker.List1->viewport(), Qt::LeftButton, {}, quebec.center());
    EXPECT_TRUE(picker.chosen());
    EXPECT_TRUE(picker.Label1->text().startsWith(QStringLiteral("Quebec\n")));
    QTest::mouseClick(picker.Command3, Qt::LeftButton);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(terrain::state().pendingMapHeader.lon, -71.2f);
    EXPECT_FLOAT_EQ(terrain::state().pendingMapHeader.lat, 46.8f);
}

// Click Quebec, Ctrl+click it again to unselect it (the details empty):
// OK then keeps the centre, whatever was clicked before.
TEST(CityPicker, OkAfterUnselectingThePlaceKeepsTheCentre) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cities.dat");
    testsupport::WriteFile(path, "FF,45.5,73.5,Montreal\r\nFF,46.8,71.2,Quebec\r\n");
    terrain::state().pendingMapHeader.lon = 5;
    terrain::state().pendingMapHeader.lat = 6;
    frmCity picker(nullptr, path);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(picker.rowText(1).startsWith(QStringLiteral("Quebec")));
    const QPoint at = picker.List1->visualRect(picker.List1->model()->index(1, 0)).center();
    QTest::mouseClick(picker.List1->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(picker.chosen());
    ASSERT_TRUE(picker.Label1->text().startsWith(QStringLiteral("Quebec\n")));
    QTest::mouseClick(picker.List1->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_TRUE(picker.List1->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(picker.Label1->text().isEmpty());
    EXPECT_FALSE(picker.chosen());
    QTest::mouseClick(picker.Command3, Qt::LeftButton);
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(terrain::state().pendingMapHeader.lon, 5.0f);
    EXPECT_EQ(terrain::state().pendingMapHeader.lat, 6.0f);
}

// Cancel (the button or Esc) in each phase of opening a long list (the
// picker shows while it reads): the picker closes unused, its places let
// go, nothing chosen, and no later phase runs. A Stop from outside while
// the list is read ends the reading instead, and the places read so far
// are listed in order. Every time no task is left running and no
// percentage stays beside the main window's status text.
TEST(CityPicker, CancelClosesThePickerInEveryPhase) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cities.dat");
    constexpr int kPlaces = 60000;
    QByteArray bytes = "Velatra Labels\r\n";
    for (int i = 0; i < kPlaces; ++i)
        bytes += "FF,45.5,7.5,Place " + QByteArray::number((i * 7919) % kPlaces) + "\r\n";
    testsupport::WriteFile(path, bytes);
    ASSERT_GE(bytes.size(), 1024 * 1024);   // long enough to be read with the picker open
    QString progressWord;
    QObject listener;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressLabelChanged, &listener,
                     [&progressWord](const QString& text) { progressWord = text; });
    enum class Act { Cancel, Esc, Stop };
    const struct {
        const char* name;
        frmCity::Phase phase;
        Act act;
        bool closes;
    } cases[] = {{"Cancel while reading", frmCity::Phase::Reading, Act::Cancel, true},
                 {"Esc while reading", frmCity::Phase::Reading, Act::Esc, true},
                 {"Cancel while sorting", frmCity::Phase::Sorting, Act::Cancel, true},
                 {"Cancel while filling", frmCity::Phase::Filling, Act::Cancel, true},
                 {"Cancel while first showing", frmCity::Phase::Showing, Act::Cancel, true},
                 {"Stop while reading", frmCity::Phase::Reading, Act::Stop, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool pressed = false;
        std::vector<frmCity::Phase> seen;
        frmCity::setPhaseHook([&](frmCity& picker, frmCity::Phase phase) {
            seen.push_back(phase);
            if (phase != c.phase || pressed) return;
            pressed = true;
            ASSERT_TRUE(picker.isVisible());
            switch (c.act) {
            case Act::Cancel: QTest::mouseClick(picker.Command4, Qt::LeftButton); break;
            case Act::Esc: QTest::keyClick(&picker, Qt::Key_Escape); break;
            case Act::Stop: SetTaskCodeForTests(0); break;
            }
        });
        terrain::state().pendingMapHeader.lon = 5;
        frmCity picker(nullptr, path);
        frmCity::setPhaseHook({});
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(progressWord.endsWith(QLatin1Char('%'))) << progressWord.toStdString();
        EXPECT_EQ(picker.cancelled(), c.closes);
        EXPECT_EQ(picker.isVisible(), !c.closes);
        // No phase after the one cancelled in runs once the picker closes.
        EXPECT_EQ(seen.back(), c.closes ? c.phase : frmCity::Phase::Showing);
        if (c.closes) {
            EXPECT_EQ(picker.count(), 0);
            EXPECT_EQ(picker.List1->model()->rowCount(), 0);
            EXPECT_EQ(picker.result(), QDialog::Rejected);
            EXPECT_FALSE(picker.chosen());
        } else {
            EXPECT_GT(picker.count(), 0);
            EXPECT_LT(picker.count(), kPlaces);
            EXPECT_TRUE(picker.Label1->text().contains(QStringLiteral("Stopped"))) << picker.Label1->text().toStdString();
            // What was read is listed in order and can be chosen.
            for (int i = 1; i < picker.count(); ++i) ASSERT_LE(picker.rowText(i - 1), picker.rowText(i));
            picker.selectRow(0);
            EXPECT_TRUE(picker.chosen());
        }
        EXPECT_EQ(terrain::state().pendingMapHeader.lon, 5.0f);
    }
}

// OK pressed the moment a long list first shows, before the picker waits
// for the user: the place is taken and the picker closes with that answer,
// rather than coming back and waiting for a second OK.
TEST(CityPicker, OkAsALongListFirstShowsTakesThePlace) {
    QTemporaryDir dir;
    QByteArray bytes = "Velatra Labels\r\nFF,46.75,8.5,Beta\r\n";
    while (bytes.size() < 1200 * 1024) bytes += "FF,45.5,7.5,Place " + QByteArray::number(bytes.size()) + "\r\n";
    testsupport::WriteFile(dir.filePath(QStringLiteral("cities.dat")), bytes);
    const QString programFolder = platform::ProgramFolder();
    platform::SetProgramFolder(dir.path());
    bool shown = false;
    frmCity::setPhaseHook([&shown](frmCity& picker, frmCity::Phase phase) {
        if (phase != frmCity::Phase::Showing) return;
        shown = true;
        for (int r = 0; r < picker.count(); ++r)
            if (picker.shownText(r) == QStringLiteral("Beta")) picker.selectRow(r);
        QTest::mouseClick(picker.Command3, Qt::LeftButton);
    });
    // Should the picker show again and wait all the same, it is answered
    // Cancel: the test fails rather than hangs.
    bool waited = false;
    QTimer guard;
    guard.setInterval(100);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        auto* picker = qobject_cast<frmCity*>(QApplication::activeModalWidget());
        if (!shown || waited || !picker || !picker->isVisible()) return;
        waited = true;
        picker->Command4->click();
    });
    guard.start();
    terrain::state().pendingMapHeader = {};
    const bool taken = overlays::SelectCity(nullptr);
    guard.stop();
    frmCity::setPhaseHook({});
    platform::SetProgramFolder(programFolder);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(waited) << "the picker waited for a second OK";
    EXPECT_EQ(terrain::state().pendingMapHeader.lon, 8.5f);
    EXPECT_EQ(terrain::state().pendingMapHeader.lat, 46.75f);
}

// A cities.dat of 100 000 places, every name once and out of order: row i
// of the sorted list is "Place" and i in six digits, its latitude i / 10 000
// written with four decimals. Long enough to be read, sorted and listed in
// several pieces each.
namespace {
constexpr int kLongListPlaces = 100000;

QString writeLongCityList(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cities.dat"));
    QByteArray bytes = "Velatra Labels\r\n";
    for (int i = 0; i < kLongListPlaces; ++i) {
        const int k = int(qint64(i) * 7919 % kLongListPlaces);
        bytes += "FF," + QByteArray::number(k / 10000.0, 'f', 4) + ",7.5,Place " +
                 QByteArray::number(k).rightJustified(6, '0') + "\r\n";
    }
    testsupport::WriteFile(path, bytes);
    return path;
}

// Counts the turns of the window's event loop in each phase of opening.
struct PhaseTurns {
    PhaseTurns() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (phase) ++turns[*phase];
            if (onTurn) onTurn();
        });
        timer.start();
    }
    QTimer timer;
    std::optional<frmCity::Phase> phase;
    std::map<frmCity::Phase, int> turns;
    std::function<void()> onTurn;
};
} // namespace

// Read, sorted and listed a piece at a time, the window's events running
// in each phase, the list comes whole and in order, and behaves as a short
// one does: the last row can be shown and clicked, typing finds a name.
TEST(CityPicker, ALongListIsListedInPiecesWholeAndInOrder) {
    QTemporaryDir dir;
    const QString path = writeLongCityList(dir);
    PhaseTurns watch;
    frmCity::setPhaseHook([&watch](frmCity&, frmCity::Phase phase) { watch.phase = phase; });
    frmCity picker(nullptr, path);
    frmCity::setPhaseHook({});
    watch.phase.reset();
    ASSERT_TRUE(picker.isVisible());
    // The filling is one step (the list places no row, however many): one
    // round of events with the bar at its end, where a Cancel is heard.
    for (const frmCity::Phase phase : {frmCity::Phase::Reading, frmCity::Phase::Sorting, frmCity::Phase::Filling})
        EXPECT_GE(watch.turns[phase], phase == frmCity::Phase::Filling ? 1 : 2) << "phase " << int(phase);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(picker.Command3->isEnabled());
    EXPECT_FALSE(picker.ProgressBar->isVisible());
    EXPECT_TRUE(picker.Label1->text().startsWith(QStringLiteral("100000 entries"))) << picker.Label1->text().toStdString();

    ASSERT_EQ(picker.count(), kLongListPlaces);
    ASSERT_EQ(picker.List1->model()->rowCount(), kLongListPlaces);
    // Every row in its place; the rest of a row (its latitude) on a sample.
    for (int i = 0; i < kLongListPlaces; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Place %06d", i);
        ASSERT_EQ(picker.shownText(i), QLatin1String(name)) << i;
        if (i % 97 == 0 || i == kLongListPlaces - 1)
            ASSERT_EQ(picker.rowText(i).section(QLatin1Char('\t'), 1, 1), QString::number(i / 10000.0, 'f', 4)) << i;
    }

    const QModelIndex last = picker.List1->model()->index(kLongListPlaces - 1, 0);
    picker.List1->scrollTo(last);
    QApplication::processEvents();
    const QRect lastRect = picker.List1->visualRect(last);
    ASSERT_TRUE(picker.List1->viewport()->rect().contains(lastRect.center()));
    QTest::mouseClick(picker.List1->viewport(), Qt::LeftButton, {}, lastRect.center());
    ASSERT_TRUE(picker.chosen());
    EXPECT_FLOAT_EQ(picker.chosenLat(), 9.9999f);
    EXPECT_TRUE(picker.Label1->text().startsWith(QStringLiteral("Place 099999\n")));

    // Typed letters make one search however long each takes to find.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(600000);
    picker.List1->setFocus();
    QTest::keyClicks(picker.List1, QStringLiteral("place 05"));
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_EQ(picker.List1->currentIndex().row(), 50000);
}

// The keys, the wheel and the scroll bar move through a long list as
// through any list: the row a key comes to is selected (its place shown)
// and brought into sight; a turn of the wheel moves the lines the system
// asks for; at the bar's end the last row shows whole and takes a click.
TEST(CityPicker, KeysWheelAndScrollBarMoveThroughALongList) {
    QTemporaryDir dir;
    const QString path = writeLongCityList(dir);
    frmCity picker(nullptr, path);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    UniformRowList* list = picker.List1;
    list->setFocus();
    QApplication::processEvents();
    const QAbstractItemModel* model = list->model();
    const int shown = list->viewport()->height() / list->rowHeight();   // rows wholly in sight
    ASSERT_GT(shown, 4);
    auto placeName = [](int row) {
        char name[16];
        std::snprintf(name, sizeof name, "Place %06d", row);
        return QString::fromLatin1(name);
    };
    constexpr int kLast = kLongListPlaces - 1;
    const struct {
        Qt::Key key;
        int from, lowest, highest;   // the row after the key lies in [lowest, highest]
    } cases[] = {
        {Qt::Key_Down, 0, 1, 1},
        {Qt::Key_Up, 0, 0, 0},
        {Qt::Key_Up, 500, 499, 499},
        {Qt::Key_Down, kLast, kLast, kLast},
        {Qt::Key_End, 10, kLast, kLast},
        {Qt::Key_Home, 70000, 0, 0},
        {Qt::Key_Left, 42, 42, 42},
        {Qt::Key_Right, 42, 42, 42},
        {Qt::Key_PageDown, 0, shown / 2, shown},
        {Qt::Key_PageUp, 1000, 1000 - shown, 1000 - shown / 2},
        {Qt::Key_PageDown, kLast - 2, kLast, kLast},
        {Qt::Key_PageUp, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from row " << c.from);
        picker.selectRow(c.from);
        list->scrollTo(model->index(c.from, 0));
        QTest::keyClick(list, c.key);
        const int row = list->currentIndex().row();
        EXPECT_GE(row, c.lowest);
        EXPECT_LE(row, c.highest);
        EXPECT_TRUE(picker.chosen());
        EXPECT_TRUE(picker.Label1->text().startsWith(placeName(row) + QLatin1Char('\n')))
            << picker.Label1->text().toStdString();
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(model->index(row, 0))));
    }

    list->scrollTo(model->index(0, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(list->indexAt(QPoint(1, 1)).row(), 0);
    const QPoint middle = list->viewport()->rect().center();
    QWheelEvent wheel(middle, list->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_EQ(list->indexAt(QPoint(1, 1)).row(), QApplication::wheelScrollLines());

    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect last = list->visualRect(model->index(kLast, 0));
    EXPECT_TRUE(list->viewport()->rect().contains(last));
    EXPECT_EQ(list->indexAt(QPoint(1, 1)).row(), kLongListPlaces - shown);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_TRUE(picker.Label1->text().startsWith(placeName(kLast) + QLatin1Char('\n')));
}

// Cancel pressed while a phase is under way, its pieces running between
// events (not only as it begins): the picker closes at once, unused, with
// its places let go, no later phase begun and nothing left to run.
TEST(CityPicker, CancelInTheMiddleOfEachPhaseClosesThePicker) {
    QTemporaryDir dir;
    const QString path = writeLongCityList(dir);
    for (const frmCity::Phase phase : {frmCity::Phase::Reading, frmCity::Phase::Sorting, frmCity::Phase::Filling}) {
        SCOPED_TRACE(int(phase));
        PhaseTurns watch;
        frmCity* opening = nullptr;
        bool pressed = false;
        std::vector<frmCity::Phase> seen;
        // Pressed on the second round of the phase's events; the filling,
        // one step, has one.
        const int round = phase == frmCity::Phase::Filling ? 1 : 2;
        watch.onTurn = [&] {
            if (pressed || !opening || watch.phase != phase || watch.turns[phase] < round) return;
            pressed = true;
            QTest::mouseClick(opening->Command4, Qt::LeftButton);
        };
        frmCity::setPhaseHook([&](frmCity& picker, frmCity::Phase now) {
            opening = &picker;
            watch.phase = now;
            seen.push_back(now);
        });
        terrain::state().pendingMapHeader.lon = 5;
        frmCity picker(nullptr, path);
        frmCity::setPhaseHook({});
        watch.phase.reset();
        ASSERT_TRUE(pressed);
        EXPECT_EQ(seen.back(), phase);
        EXPECT_TRUE(picker.cancelled());
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(picker.result(), QDialog::Rejected);
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_EQ(picker.count(), 0);
        EXPECT_EQ(picker.List1->model()->rowCount(), 0);
        // Nothing of the opening goes on afterwards.
        for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
        EXPECT_EQ(picker.List1->model()->rowCount(), 0);
        EXPECT_FALSE(picker.isVisible());
        EXPECT_FALSE(picker.chosen());
        EXPECT_EQ(terrain::state().pendingMapHeader.lon, 5.0f);
    }
}

// A name of ten million characters is listed and shown cut; choosing it
// neither widens the picker nor holds up the next click.
TEST(CityPicker, AVeryLongNameIsShownCut) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cities.dat");
    testsupport::WriteFile(path, "Velatra Labels\r\nFF,45.5,7.5,Alpha\r\nFF,46.5,8.5," + QByteArray(10'000'000, 'W') +
                                     "\r\nFF,47.5,9.5,Zug\r\n");
    frmCity picker(nullptr, path);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_EQ(picker.count(), 3);
    const int width = picker.frameGeometry().width();
    EXPECT_EQ(picker.rowText(1).size(), 10'000'000 + 100 + 1 + 4 + 1 + 4);
    EXPECT_LT(picker.shownText(1).size(), 1000);
    EXPECT_TRUE(picker.shownText(1).startsWith(QStringLiteral("WWW")));
    auto click = [&picker](int row) {
        QTest::mouseClick(picker.List1->viewport(), Qt::LeftButton, {},
                          picker.List1->visualRect(picker.List1->model()->index(row, 0)).center());
        QApplication::processEvents();
    };
    click(1);
    ASSERT_TRUE(picker.chosen());
    EXPECT_FLOAT_EQ(picker.chosenLat(), 46.5f);
    EXPECT_LT(picker.Label1->text().size(), 1000);
    EXPECT_TRUE(picker.Label1->text().startsWith(QStringLiteral("WWW")));
    EXPECT_EQ(picker.frameGeometry().width(), width);
    click(2);
    EXPECT_TRUE(picker.Label1->text().startsWith(QStringLiteral("Zug\n")));
    EXPECT_EQ(picker.frameGeometry().width(), width);
}

// Typed text finds the row a look at every row in turn finds: the plain
// list's own search over the same rows as shown, from several current rows,
// over names of every kind (accents and their capitals, letters that fold
// to another, CJK also beyond the first plane, names the typed text runs
// past into blanks or a TAB, the same name thrice, an empty name, names as
// long as the list shows and longer), and text that is empty, found
// nowhere or past the last row.
namespace {
const QStringList kSearchNames = {
    QStringLiteral("Z\u00FCrich"), QStringLiteral("z\u00FCrich"), QStringLiteral("Z\u00DCRICH"),
    QStringLiteral("Zurich"), QStringLiteral("Zug"), QStringLiteral("\u00D6lberg"), QStringLiteral("\u00F6l"),
    QStringLiteral("Oel"), QStringLiteral("K\u00F6ln"), QStringLiteral("koln"), QStringLiteral("K\u00D6LN"),
    QStringLiteral("Kelvin"), QStringLiteral("\u212Aelvin"), QStringLiteral("\u017Fanta"), QStringLiteral("Santa"),
    QStringLiteral("santa"), QStringLiteral("Stra\u00DFe"), QStringLiteral("STRASSE"), QStringLiteral("\u5317\u4EAC"),
    QStringLiteral("\u5317\u6D77"), QStringLiteral("\u5317"), QStringLiteral("\u6771\u4EAC"),
    QString::fromUcs4(U"\U00020000x"), QString::fromUcs4(U"\U00020001"), QString::fromUcs4(U"\U00010400a"),
    QString::fromUcs4(U"\U00010428b"), QStringLiteral("A"), QStringLiteral("A B"), QStringLiteral("A \tC"),
    QStringLiteral("A  b"), QStringLiteral("a"), QStringLiteral("Paris"), QStringLiteral("Paris"),
    QStringLiteral("Paris"), QStringLiteral("Paris Hilton"), QStringLiteral("Paris-Nord"), QString(),
    QStringLiteral("\u00C4rhus"), QStringLiteral("\u00FF"), QStringLiteral("~end"), QStringLiteral("\u00E9t\u00E9"),
    QStringLiteral("e\u0301te"), QString(256, u'M'), QString(256, u'M') + QStringLiteral("ore"),
    QString(300, u'N')};

QString writeSearchCities(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cities.dat"));
    QByteArray bytes = "Velatra Labels\r\n";
    int k = 0;
    for (const QString& name : kSearchNames)
        bytes += "FF," + QByteArray::number(++k) + ",1.5," + name.toUtf8() + "\r\n";
    testsupport::WriteFile(path, bytes);
    return path;
}

std::string shownForTrace(const QString& text) {
    return text.size() > 20 ? text.left(20).toStdString() + "..." : text.toStdString();
}
} // namespace

TEST(CityPicker, TypedTextFindsTheRowAWalkOverEveryRowFinds) {
    QTemporaryDir dir;
    frmCity picker(nullptr, writeSearchCities(dir));
    const int n = int(kSearchNames.size());
    ASSERT_EQ(picker.count(), n);
    QStringList shown;
    for (int row = 0; row < n; ++row) shown << picker.shownText(row);
    QStringListModel walk(shown);
    const QAbstractItemModel* model = picker.List1->model();
    const Qt::MatchFlags typed = Qt::MatchStartsWith | Qt::MatchWrap;

    const QString m256(256, u'M'), n256(256, u'N');
    const QStringList prefixes = {
        QString(), QStringLiteral("z"), QStringLiteral("Z"), QStringLiteral("z\u00FC"), QStringLiteral("Z\u00DCR"),
        QStringLiteral("zu"), QStringLiteral("\u00F6"), QStringLiteral("\u00D6L"), QStringLiteral("OE"),
        QStringLiteral("k"), QStringLiteral("K"), QStringLiteral("\u212A"), QStringLiteral("k\u00F6"),
        QStringLiteral("s"), QStringLiteral("\u017F"), QStringLiteral("stra\u00DF"), QStringLiteral("STRASS"),
        QStringLiteral("\u5317"), QStringLiteral("\u5317\u4EAC"), QStringLiteral("\u6771"),
        QString::fromUcs4(U"\U00020000"), QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428"),
        QString::fromUcs4(U"\U00010428A"), QStringLiteral("a"), QStringLiteral("a "), QStringLiteral("A  "),
        QStringLiteral("a \t"), QStringLiteral("paris"), QStringLiteral("PARIS "), QStringLiteral("Paris  "),
        QStringLiteral("paris h"), QStringLiteral("x-none"), QStringLiteral("~"), QStringLiteral("~END"),
        QStringLiteral("~zzz"), QStringLiteral("\uFFFF"), QStringLiteral("\u0178"), QStringLiteral("\u00C9T"),
        QStringLiteral("e\u0301"), m256.left(255), m256, m256 + QStringLiteral("o"), m256 + QChar(0x2026),
        n256 + QChar(0x2026), n256 + QStringLiteral("N"), n256 + QChar(0x2026) + QStringLiteral("x")};
    for (const QString& prefix : prefixes) {
        for (const int from : {0, 1, 7, n / 2, n - 2, n - 1}) {
            SCOPED_TRACE(shownForTrace(prefix) + " from " + std::to_string(from));
            const QModelIndexList expected = walk.match(walk.index(from), Qt::DisplayRole, prefix, 1, typed);
            const QModelIndexList found = model->match(model->index(from, 0), Qt::DisplayRole, prefix, 1, typed);
            ASSERT_LE(found.size(), 1);
            EXPECT_EQ(found.isEmpty() ? -1 : found.front().row(), expected.isEmpty() ? -1 : expected.front().row());
        }
    }
    // Answers known beforehand, so that the walk itself is held to them too.
    auto firstFrom = [&](const QString& prefix, int from) {
        const QModelIndexList found = model->match(model->index(from, 0), Qt::DisplayRole, prefix, 1, typed);
        return found.isEmpty() ? QStringLiteral("(none)") : picker.shownText(found.front().row());
    };
    EXPECT_EQ(firstFrom(QStringLiteral("k\u00F6"), 0), QStringLiteral("K\u00D6LN"));
    EXPECT_EQ(firstFrom(QStringLiteral("paris "), 0), QStringLiteral("Paris Hilton"));
    EXPECT_EQ(firstFrom(QStringLiteral("\u5317\u4EAC"), n - 1), QStringLiteral("\u5317\u4EAC"));
    EXPECT_EQ(firstFrom(QString::fromUcs4(U"\U00010400"), 0), QString::fromUcs4(U"\U00010400a"));
    EXPECT_EQ(firstFrom(QStringLiteral("x-none"), 0), QStringLiteral("(none)"));
    EXPECT_EQ(firstFrom(QStringLiteral("~zzz"), 0), QStringLiteral("(none)"));
}

// Keys typed into the picker's list come to the row they come to in a plain
// list view over the same rows: one search while the keys come close
// together, the same key again moving on to the next row that begins with it.
// (Keys carry Latin-1 text here; the search of other scripts is held to the
// walk above.)
TEST(CityPicker, TypedKeysComeToTheRowsAPlainListComesTo) {
    QTemporaryDir dir;
    const QString path = writeSearchCities(dir);
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(600000);
    const QStringList typings = {QStringLiteral("k\u00F6"), QStringLiteral("ppp"), QStringLiteral("Paris h"),
                                 QStringLiteral("aaaa"), QStringLiteral("\u00C4r"), QStringLiteral("ZZ"),
                                 QStringLiteral("~zzz"), QStringLiteral("s")};
    for (const QString& keys : typings) {
        SCOPED_TRACE(keys.toStdString());
        frmCity picker(nullptr, path);
        QStringList shown;
        for (int row = 0; row < picker.count(); ++row) shown << picker.shownText(row);
        QStringListModel model(shown);
        QListView plain;
        plain.setModel(&model);
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(picker.List1), static_cast<QAbstractItemView*>(&plain)}) {
            view->setCurrentIndex(view->model()->index(3, 0));
            for (const QChar ch : keys) {
                if (ch.unicode() < 0x80) {
                    QTest::keyClick(view, ch.toLatin1());
                    continue;
                }
                // QTest types ASCII only; a Latin-1 letter comes as a
                // keyboard gives it: its key code is its capital's code.
                const auto key = Qt::Key(ch.toUpper().unicode());
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(view, &press);
                QApplication::sendEvent(view, &release);
            }
        }
        EXPECT_EQ(picker.List1->currentIndex().row(), plain.currentIndex().row());
    }
    QApplication::setKeyboardInputInterval(interval);
}

// A cities.dat that is one line of 24 MB (a file without line ends): the
// line is taken apart with the window's events running, so Cancel pressed
// after the reading came to the end of the file closes the picker before
// any sorting; read to the end, the one place on it is listed.
namespace {
QString writeOneLineCities(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cities.dat"));
    QByteArray line = "FF,45.5,73.5,Z\xC3\xBCrich";
    const QByteArray more = ",\"Beta, \xC3\xA9t\xC3\xA9 \"\"quoted\"\"\",7";
    line.reserve(24 << 20);
    while (line.size() < (24 << 20)) line += more;
    testsupport::WriteFile(path, line);
    return path;
}
} // namespace

TEST(CityPicker, CancelActsWhileOneHugeLineIsTakenApart) {
    QTemporaryDir dir;
    const QString path = writeOneLineCities(dir);
    PhaseTurns watch;
    frmCity* opening = nullptr;
    int turnsAtTheEnd = 0;
    bool pressed = false;
    std::vector<frmCity::Phase> seen;
    // The bar at the reading's end: the file is read, its one line not yet
    // taken apart. Pressed on the third such turn: the first is the last
    // block read.
    watch.onTurn = [&] {
        if (pressed || !opening || watch.phase != frmCity::Phase::Reading) return;
        if (opening->ProgressBar->value() < opening->ProgressBar->maximum() * 7 / 10 - 1) return;
        if (++turnsAtTheEnd < 3) return;
        pressed = true;
        QTest::mouseClick(opening->Command4, Qt::LeftButton);
    };
    frmCity::setPhaseHook([&](frmCity& picker, frmCity::Phase now) {
        opening = &picker;
        watch.phase = now;
        seen.push_back(now);
    });
    frmCity picker(nullptr, path);
    frmCity::setPhaseHook({});
    watch.phase.reset();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(seen, std::vector<frmCity::Phase>{frmCity::Phase::Reading});
    EXPECT_TRUE(picker.cancelled());
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.count(), 0);
    EXPECT_FALSE(TaskGoesOn());

    frmCity whole(nullptr, path);
    ASSERT_FALSE(whole.cancelled());
    ASSERT_EQ(whole.count(), 1);
    EXPECT_EQ(whole.shownText(0), QStringLiteral("Z\u00FCrich"));
    EXPECT_EQ(whole.Label1->text(),
              QStringLiteral("1 entries\ncities.dat: no header on line 1: longitudes read as west-positive"));
}

// --- Object folders on a picture window --------------------------------------

TEST(ObjectFolders, FilesAreDrawnInSearchOrder) {
    QTemporaryDir dir;
    const QString program = dir.filePath("prog"), mine = dir.filePath("mine");
    const QByteArray track = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nx\r\nx\r\n0,1,0,x\r\n0\r\n";
    // One folder per name; the letter case of cell folders and files varies.
    const QStringList files = {"prog/object/L1a.plt",          "mine/L1b.plt",
                               "mine/object/W074/n45/L1c.plt", "mine/object/W074/N46/l1d.PLT",
                               "mine/object/w073/N45/L1e.plt", "mine/object/w073/n46/L1f.plt",
                               "mine/object/w073/n46/L2g.plt"};
    for (const QString& f : files) {
        QDir().mkpath(QFileInfo(dir.filePath(f)).absolutePath());
        testsupport::WriteFile(dir.filePath(f), track);
    }
    const QString before = platform::ProgramFolder();
    platform::SetProgramFolder(program);
    programSettings().overlays.ObjectDrive = mine;
    frmPic w;
    w.Pictype = 1;
    w.lon1 = w.lon4 = -73.6f;
    w.lon2 = w.lon3 = -72.2f;
    w.lat1 = w.lat2 = 46.3f;
    w.lat3 = w.lat4 = 45.1f;
    w.Picture1->setPictureSize(50, 40);
    QStringList drawn;
    objectFileDrawnObserver() = [&drawn, &dir](const QString& p) { drawn << QDir(dir.path()).relativeFilePath(p); };
    DrawObjectFilesOnPicture(&w, QStringLiteral("L1*.plt"), false);
    EXPECT_TRUE(drawn.isEmpty());   // no task runs
    SetTaskCodeForTests(1);
    DrawObjectFilesOnPicture(&w, QStringLiteral("L1*.plt"), false);
    EXPECT_EQ(drawn, files.mid(0, 6));
    // A pattern with a folder: only the first file there.
    drawn.clear();
    DrawObjectFilesOnPicture(&w, mine + "/object/w073/n46/L*.plt", false);
    EXPECT_EQ(drawn, QStringList{files[5]});
    SetTaskCodeForTests(0);

    // With the default setting the cells are looked for in the program's
    // own object folder.
    const QString cell = "prog/object/W074/N45/L1h.plt";
    QDir().mkpath(QFileInfo(dir.filePath(cell)).absolutePath());
    testsupport::WriteFile(dir.filePath(cell), track);
    programSettings().overlays.ObjectDrive.clear();
    drawn.clear();
    SetTaskCodeForTests(1);
    DrawObjectFilesOnPicture(&w, QStringLiteral("L1*.plt"), false);
    SetTaskCodeForTests(0);
    EXPECT_EQ(drawn, (QStringList{files[0], cell}));

    objectFileDrawnObserver() = nullptr;
    EXPECT_TRUE(PendingObjectFileProblems().isEmpty()) << PendingObjectFileProblems().join("\n").toStdString();
    platform::SetProgramFolder(before);
}

} // namespace

namespace {

// Screenshots to look at (VLT_SCREENSHOT_DIR): the editor holding a track
// file, and a picture window with areas, lines and labels drawn by the map
// overlays' routines.
TEST(ObjectScreenshot, EditorAndObjectsOnAPicture) {
    const QString out = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOT_DIR is not set";
    QTemporaryDir dir;
    const QString program = dir.filePath("prog");
    QDir().mkpath(program + "/object");
    const auto track = [](const char* style, const QStringList& points) {
        QByteArray b = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n";
        b += QByteArray(style) + "\r\n" + QByteArray::number(points.size()) + "\r\n";
        for (const QString& p : points) b += p.toLatin1() + "\r\n";
        return b;
    };
    testsupport::WriteFile(program + "/object/F0lake.plt",
                           track("0,1,16744448,lake", {"45.8,-73.5,1,0", "46.0,-73.2,0,0", "45.9,-72.8,0,0",
                                                      "45.6,-72.9,0,0", "45.5,-73.3,0,0"}));
    testsupport::WriteFile(program + "/object/F1mforest.plt",
                           track("0,1,8454016,forest", {"45.3,-73.9,1,0", "45.5,-73.4,0,0", "45.2,-73.2,0,0"}));
    testsupport::WriteFile(program + "/object/L2road.plt",
                           track("0,3,255,road", {"45.1,-74,1,0", "45.5,-73.6,0,0", "45.7,-73.0,0,0", "46.2,-72.6,0,0"}));
    testsupport::WriteFile(program + "/object/places.dat",
                           "Velatra Labels\r\nFF,45.75,-73.55,Lakeside,0,-1\r\nFF0000,45.4,-73.0,Ridge,2,FFFFFF\r\n"
                           "0,45.95,-73.85,Centre,4,C0FFFF\r\n");
    testsupport::WriteFile(program + "/cities.dat", "FF00FF,45.25,72.7,Valley Town\r\n");
    const QString before = platform::ProgramFolder();
    platform::SetProgramFolder(program);
    programSettings().overlays.ObjectDrive = QStringLiteral("C");
    programSettings().overlays.DrawTransparent = false;
    frmPic w;
    w.Pictype = 1;
    w.lon1 = w.lon4 = -74.0f;
    w.lon2 = w.lon3 = -72.5f;
    w.lat1 = w.lat2 = 46.3f;
    w.lat3 = w.lat4 = 45.0f;
    w.Picture1->setPictureSize(480, 360);
    w.Picture1->image().fill(qRgb(235, 225, 200));
    SetTaskCodeForTests(1);
    for (int d = 0; d < 10; ++d) {
        DrawObjectFilesOnPicture(&w, QStringLiteral("F%1*.plt").arg(d), true);
        DrawObjectFilesOnPicture(&w, QStringLiteral("L%1*.plt").arg(d), false);
    }
    DrawObjectFilesOnPicture(&w, QStringLiteral("*.dat"), false);
    DrawLabelFileOnPicture(&w, QStringLiteral("cities.dat"));
    SetTaskCodeForTests(0);
    EXPECT_TRUE(PendingObjectFileProblems().isEmpty());
    QDir().mkpath(out);
    EXPECT_TRUE(w.Picture1->image().save(out + "/objects-on-map.png"));

    frmObject::clock() = [] { return kCreated; };
    frmObject editor;
    editor.show();
    ASSERT_TRUE(editor.Load(program + "/object/L2road.plt"));
    editor.List1->setCurrentRow(7, QItemSelectionModel::ClearAndSelect);
    QTest::qWait(50);
    EXPECT_TRUE(editor.grab().save(out + "/object-editor.png"));
    testsupport::MessageCapture answers(MsgResult::Yes);
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.close();
    programSettings().overlays.DrawTransparent = true;
    platform::SetProgramFolder(before);
}

} // namespace

// The path viewer's cursor as a user first meets it (a file named on the
// command line, loaded before the window shows), with real widgets
// offscreen on the screen the build names (1024 x 768 at 96 dpi, or 1280 x
// 1024 with the 120 dpi fonts of a user who set them): the cursor line
// breaks off at every label from the first drawing, and its read-out covers
// none of the picture's texts.
#include "tests/app/SmallestScreen.h"

#include "pathviewer/frmPath.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// 54 km over flat ground at 50 m, the right site on 51 m with a 2 m mast,
// a building of 80 m at 52.9 km: the worst clearance, where the first
// drawing puts the cursor, lies under the right site's label.
QByteArray pathFile() {
    QByteArray out = "Velatra for Linux\r\nStart\r\nBase A\r\n10.000\r\nMobile B\r\n2.000\r\n0.300000\r\n1.333\r\n";
    for (int i = 0; i <= 540; ++i) {
        const double ground = i == 529 ? 80 : i == 540 ? 51 : 50;
        out += QByteArray::number(i * 0.1, 'f', 3) + "\t" + QByteArray::number(ground, 'f', 1) + "\t 0 \t 0 \t080.0\r\n";
    }
    return out;
}

class ViewerText : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        file = dir.filePath(QStringLiteral("club path.txt"));
        testsupport::WriteFile(file, pathFile());
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The cursor line covers no label it passes: the part of the line that
    // is drawn (its mask) lies beside every label.
    static void expectLineClearsLabels(frmPath& w, const std::string& when) {
        const auto* line = w.findChild<QWidget*>(QStringLiteral("Line1"));
        ASSERT_NE(line, nullptr);
        ASSERT_FALSE(line->isHidden()) << when;
        const QRegion drawn = (line->mask().isEmpty() ? QRegion(line->rect()) : line->mask()).translated(line->pos());
        int passed = 0;
        for (const char* name : {"Label1_1", "Label1_2", "Label2", "Label3"}) {
            const auto* label = w.findChild<QLabel*>(QLatin1String(name));
            if (!label || label->isHidden() || name == std::string("Label3")) continue;
            if (!label->geometry().intersects(line->geometry())) continue;
            ++passed;
            EXPECT_TRUE(drawn.intersected(label->geometry()).isEmpty())
                << when << ": the cursor line runs through " << name << " \""
                << label->text().replace('\n', " | ").toStdString() << "\"";
        }
        for (const PictureText& t : w.pictureTexts())
            EXPECT_TRUE(drawn.intersected(t.box.toAlignedRect()).isEmpty())
                << when << ": the cursor line runs through \"" << t.text.toStdString() << "\"";
        if (when == "first drawing") EXPECT_GT(passed, 0) << "the fixture's cursor should pass a site label";
    }
    // The read-out covers none of the picture's texts.
    static void expectReadoutClear(frmPath& w, const std::string& when) {
        const auto* readout = w.findChild<QLabel*>(QStringLiteral("Label3"));
        ASSERT_NE(readout, nullptr);
        ASSERT_FALSE(readout->isHidden()) << when;
        for (const PictureText& t : w.pictureTexts())
            EXPECT_FALSE(readout->geometry().intersects(t.box.toAlignedRect()))
                << when << ": the read-out \"" << readout->text().replace('\n', " | ").toStdString() << "\" covers \""
                << t.text.toStdString() << "\"";
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(ViewerText, TheFirstDrawingClearsTheLabels) {
    frmPath w;
    w.LoadRadioPathFile(file);   // as the program does with a file named on its command line
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.cursorPoint(), 530);
    expectLineClearsLabels(w, "first drawing");
    expectReadoutClear(w, "first drawing");
    const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) w.grab().save(shots + QStringLiteral("/pathviewer-first-%1dpi.png").arg(smallestscreen::kFontDpi));

    // Then at every point the keys step to.
    while (w.cursorPoint() > 1) {
        const int before = w.cursorPoint();
        QTest::keyClick(&w, Qt::Key_Left);
        if (w.cursorPoint() == before) break;
        if (w.cursorPoint() % 10 != 0) continue;
        const std::string at = "point " + std::to_string(w.cursorPoint());
        expectLineClearsLabels(w, at);
        expectReadoutClear(w, at);
    }
}

} // namespace

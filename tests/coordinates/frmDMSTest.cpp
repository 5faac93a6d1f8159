/*
 * Types into the coordinate entry dialog and checks that its degree, decimal and grid boxes follow
 * one working position. A test stores a centre in the pending map header, opens the dialog on it
 * and edits a box; the other boxes and workingPosition must then agree, with refused text shown in
 * a special colour. The header changes only on OK, so the closing tests compare it after OK,
 * Cancel and Escape. The grid system and default locale are shared state that affects how text is
 * read and shown, so tests set them before opening the dialog.
 */
#include "coordinates/frmDMS.h"

#include "coordinates/GridSystems.h"
#include "core/ReadableText.h"
#include "tests/coordinates/CoordinateTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The dialog shown (modeless, offscreen) over a pending centre, typed into
// with real key events.
class CoordinateEntry : public CoordinateTest {
protected:
    std::unique_ptr<frmDMS> dlg;
    static void setPending(GeoPoint centre) {
        terrain::state().pendingMapHeader.lon = centre.lon_deg;
        terrain::state().pendingMapHeader.lat = centre.lat_deg;
    }
    static GeoPoint pending() {
        return GeoPoint{terrain::state().pendingMapHeader.lon, terrain::state().pendingMapHeader.lat};
    }
    // The centre must be in the header before the dialog is built, because its starting position
    // comes from there. The header's own fields are passed, and the OK tests read the result back
    // from them.
    void open(GeoPoint centre) {
        setPending(centre);
        dlg = std::make_unique<frmDMS>(terrain::state().pendingMapHeader.lon, terrain::state().pendingMapHeader.lat);
        dlg->show();
        // A failed ASSERT_TRUE returns from this helper alone, which is why the helper has to
        // return void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    void TearDown() override {
        dlg.reset();
        CoordinateTest::TearDown();
    }
    // Replaces a box's text by typing, as a user would.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        // Clearing is a step of its own, so typing an empty string leaves the box empty. Otherwise
        // the dialog sees each intermediate text: "-190" passes through "-", "-1" and "-19".
        QTest::keyClick(box, Qt::Key_Delete);
        // Key by key as a keyboard sends them; a letter outside ASCII comes
        // as its text (QTest maps only ASCII letters to keys).
        for (const QChar c : text) {
            if (c.unicode() < 0x80) QTest::keyClick(box, char(c.unicode()));
            else QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Longitude comes first as degrees, minutes, seconds and hemisphere letter, then latitude in
    // the same order, so mid(4) is the latitude half.
    QStringList dmsBoxes() const {
        QStringList out;
        for (int i : {0, 1, 2}) out << dlg->Text1[std::size_t(i)]->text();
        out << dlg->Command1->text();
        for (int i : {3, 4, 5}) out << dlg->Text1[std::size_t(i)]->text();
        out << dlg->Command2->text();
        return out;
    }
    static QColor textColour(const QLineEdit* box) { return box->palette().color(QPalette::Text); }
};

TEST_F(CoordinateEntry, OpensOnThePendingCentreInAllThreeNotations) {
    open(GeoPoint{-73.5f, 45.5f});
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Coordinates"));
    // The sign moves to the hemisphere button and the fraction becomes minutes: -73.5 is 73
    // degrees, 0.5 * 60 = 30 minutes, W. Longitude degrees are padded to three digits, latitude
    // degrees to two.
    EXPECT_EQ(dmsBoxes(), (QStringList{"073", "30", "00.0", "W", "45", "30", "00.0", "N"}));
    EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("-73.5"));
    EXPECT_EQ(dlg->Text3[1]->text(), QStringLiteral("45.5"));
    EXPECT_EQ(dlg->Text2->text(), QStringLiteral("FN35FM"));
    EXPECT_EQ(dlg->Label9->text(), QStringLiteral("QRA"));
}

TEST_F(CoordinateEntry, TypingALocatorFillsTheDegreeBoxes) {
    open(GeoPoint{0, 0});
    type(dlg->Text2, QStringLiteral("fn35fm"));
    // A locator stands for the centre of its subsquare. For longitude, F, 3 and F give -180 + 100
    // + 6 + 5/12, and half a subsquare adds 1/24: -73.541667, or 73 degrees 32 minutes 30 seconds
    // west. For latitude, N, 5 and M give -90 + 130 + 5 + 12/24, plus 1/48: 45.520833.
    EXPECT_EQ(dmsBoxes(), (QStringList{"073", "32", "30.0", "W", "45", "31", "15.0", "N"}));
    EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("-73.541664"));   // the float nearest -73.541667
    EXPECT_EQ(dlg->Text3[1]->text(), QStringLiteral("45.520832"));
    // The box being typed in keeps the user's text.
    EXPECT_EQ(dlg->Text2->text(), QStringLiteral("fn35fm"));
}

// A locator whose square digits are typed in another script reads as the
// number boxes of the same dialog read those digits.
TEST_F(CoordinateEntry, ALocatorInNativeDigitsIsTheSameSubsquare) {
    // The digits 3 and 5 in Devanagari, Arabic-Indic and Extended Arabic-Indic form, with the
    // letters in either case.
    for (const char* typed : {"fn\u0969\u096bfm", "FN\u0663\u0665FM", "fn\u06f3\u06f5fm"}) {
        SCOPED_TRACE(typed);
        open(GeoPoint{0, 0});
        type(dlg->Text2, QString::fromUtf8(typed));
        EXPECT_EQ(dmsBoxes(), (QStringList{"073", "32", "30.0", "W", "45", "31", "15.0", "N"}));
        EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("-73.541664"));
        dlg.reset();
    }
}

// Every number box of the dialog turns red outside its range, the range in
// its tool-tip, and the position uses the number clamped into it.
TEST_F(CoordinateEntry, NumberBoxesOutOfRangeTurnRed) {
    const struct {
        const char* name;
        int box;   // 0..5 the DMS boxes, 6 and 7 the decimal longitude and latitude
        const char* text;
        const char* range;
    } cases[] = {
        {"longitude_degrees", 0, "200", "from 0 to 180"},   {"latitude_degrees", 3, "95", "from 0 to 90"},
        {"minutes", 1, "75", "from 0 to 60"},              {"seconds", 5, "-3", "from 0 to 60"},
        {"decimal_longitude", 6, "-190", "from -180 to 180"}, {"decimal_latitude", 7, "95", "from -90 to 90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(GeoPoint{10, 10});
        // Indices 6 and 7 map to Text3[0] and Text3[1], so one table covers both groups of boxes.
        QLineEdit* box = c.box < 6 ? dlg->Text1[std::size_t(c.box)] : dlg->Text3[std::size_t(c.box - 6)];
        type(box, QString::fromLatin1(c.text));
        EXPECT_EQ(textColour(box), RefusedTextColour(box));
        EXPECT_TRUE(box->toolTip().contains(QString::fromLatin1(c.range))) << box->toolTip().toStdString();
        // These bounds suit every row but do not pin the clamped number; the decimal latitude test
        // below does that for 95.
        EXPECT_LE(std::abs(dlg->workingPosition().lon_deg), 180.0f);
        EXPECT_LE(std::abs(dlg->workingPosition().lat_deg), 90.0f);
        dlg.reset();
    }
}

TEST_F(CoordinateEntry, SecondsUseTheLocaleDecimalSeparator) {
    // Set before open, so the boxes are first filled under the German locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open(GeoPoint{2.375f, 48.875f});
    // 0.375 degrees is 22.5 minutes, which leaves 30 seconds.
    EXPECT_EQ(dlg->Text1[2]->text(), QStringLiteral("30,0"));
    EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("2,375"));
    type(dlg->Text1[5], QStringLiteral("15,5"));
    // Latitude 48.875 is 48 degrees 52 minutes 30 seconds; with 15.5 seconds it becomes 48 + 52/60
    // + 15.5/3600 = 48.870972.
    EXPECT_EQ(dlg->Text3[1]->text(), QStringLiteral("48,870972"));
}

// Under Arabic and Persian the dialog opens with nothing red, and typing a
// latitude leaves the longitude where it was.
TEST_F(CoordinateEntry, UnderArabicAndPersianEveryBoxReadsWhatItShows) {
    for (const QLocale& language : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran)}) {
        QLocale::setDefault(language);
        open(GeoPoint{-73.5f, 45.5f});
        // The decimal separator is the Arabic one while the digits stay ASCII, so the boxes must
        // accept that mixture as well as native digits.
        EXPECT_EQ(dmsBoxes(), (QStringList{"073", "30", "00\u066B0", "W", "45", "30", "00\u066B0", "N"}))
            << language.name().toStdString();
        EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("-73\u066B5"));
        for (const QLineEdit* box : {dlg->Text1[0], dlg->Text1[1], dlg->Text1[2], dlg->Text1[3], dlg->Text1[4],
                                     dlg->Text1[5], dlg->Text3[0], dlg->Text3[1]})
            EXPECT_NE(textColour(box), RefusedTextColour(box)) << language.name().toStdString() << ": \""
                                                          << box->text().toStdString() << '"';
        // setText emits textChanged but not textEdited, so the position follows only if the dialog
        // reacts to the former.
        dlg->Text3[1]->setText(QStringLiteral("46\u066B25"));   // keys of another script: pasted
        EXPECT_EQ(dlg->workingPosition().lat_deg, 46.25f);
        EXPECT_EQ(dlg->workingPosition().lon_deg, -73.5f);
        dlg->Text1[5]->setText(QStringLiteral("\u0661\u0665\u066B\u0660"));   // seconds in the language's digits
        // 46.25 is 46 degrees 15 minutes, and 15 seconds add 15/3600 = 0.004167; the last digit
        // shown is that of the nearest float.
        EXPECT_EQ(dlg->Text3[1]->text(), QStringLiteral("46\u066B254166"));
        EXPECT_EQ(dlg->workingPosition().lon_deg, -73.5f);
        dlg.reset();
    }
}

TEST_F(CoordinateEntry, DecimalLatitudeIsClampedButKeepsTheTypedText) {
    open(GeoPoint{10, 10});
    type(dlg->Text3[1], QStringLiteral("95"));
    // 95 is clamped to 90 for the position and the degree boxes, while the box being typed in is
    // left alone.
    EXPECT_EQ(dmsBoxes().mid(4), (QStringList{"90", "00", "00.0", "N"}));
    EXPECT_EQ(dlg->Text3[1]->text(), QStringLiteral("95"));
    EXPECT_EQ(textColour(dlg->Text3[1]), RefusedTextColour(dlg->Text3[1]));
    EXPECT_EQ(dlg->workingPosition().lat_deg, 90.0f);
}

TEST_F(CoordinateEntry, HemisphereButtonTurnsTheSign) {
    open(GeoPoint{-73.5f, 45.5f});
    QTest::mouseClick(dlg->Command1, Qt::LeftButton);
    EXPECT_EQ(dlg->Command1->text(), QStringLiteral("E"));
    EXPECT_EQ(dlg->workingPosition().lon_deg, 73.5f);
    EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("73.5"));
    QTest::mouseClick(dlg->Command1, Qt::LeftButton);
    // A second click restores the original value exactly, since turning the sign loses no
    // precision.
    EXPECT_EQ(dlg->workingPosition().lon_deg, -73.5f);
    QTest::mouseClick(dlg->Command2, Qt::LeftButton);
    EXPECT_EQ(dlg->Command2->text(), QStringLiteral("S"));
    EXPECT_EQ(dlg->workingPosition().lat_deg, -45.5f);
}

// An emptied box is no number like any other text: it is red and the
// position stays where it was until the box holds a number again, never
// moved to 0 degrees.
TEST_F(CoordinateEntry, AnEmptiedBoxKeepsThePositionUntilItHoldsANumber) {
    open(GeoPoint{-73.5f, 45.5f});
    type(dlg->Text1[3], QString());   // latitude degrees emptied
    EXPECT_EQ(textColour(dlg->Text1[3]), RefusedTextColour(dlg->Text1[3]));
    EXPECT_EQ(dlg->workingPosition().lat_deg, 45.5f);
    EXPECT_EQ(dlg->Text3[1]->text(), QStringLiteral("45.5"));
    QTest::keyClicks(dlg->Text1[3], QStringLiteral("12"));
    EXPECT_NE(textColour(dlg->Text1[3]), RefusedTextColour(dlg->Text1[3]));
    // The minutes box still holds 30, so the new degrees give 12 + 30/60 = 12.5.
    EXPECT_EQ(dlg->workingPosition().lat_deg, 12.5f);
    type(dlg->Text1[0], QString());
    EXPECT_EQ(dlg->workingPosition().lon_deg, -73.5f);
    type(dlg->Text3[1], QString());   // the decimal latitude emptied
    // The kept latitude is the latest valid one, 12.5, not the 45.5 the dialog opened with.
    EXPECT_EQ(dlg->workingPosition().lat_deg, 12.5f);
    EXPECT_EQ(dlg->workingPosition().lon_deg, -73.5f);
}

TEST_F(CoordinateEntry, UnreadableUtmTurnsRedAndKeepsThePosition) {
    SetGridSystem(QStringLiteral("UTM"));
    open(GeoPoint{-73.5f, 45.5f});
    EXPECT_EQ(dlg->Text2->text(), QStringLiteral("18 E617190 N5039591"));
    EXPECT_EQ(dlg->Label9->text(), QStringLiteral("UTM"));
    const QStringList before = dmsBoxes();
    type(dlg->Text2, QStringLiteral("18 617190 N5039591"));   // no E
    EXPECT_EQ(textColour(dlg->Text2), RefusedTextColour(dlg->Text2));
    EXPECT_EQ(dmsBoxes(), before);
    EXPECT_EQ(dlg->Text3[0]->text(), QStringLiteral("-73.5"));

    // S marks the southern hemisphere, where UTM northings count up from a false origin 10,000,000
    // metres south of the equator.
    type(dlg->Text2, QStringLiteral("56 E338145 S6250326"));
    EXPECT_EQ(textColour(dlg->Text2), QColor(0, 0, 0));
    // Whole metres are about 1e-5 degrees and floats near 151 lie about 1.5e-5 apart, so an exact
    // comparison would be too strict.
    EXPECT_NEAR(dlg->workingPosition().lon_deg, 151.25, 2e-5);
    EXPECT_NEAR(dlg->workingPosition().lat_deg, -33.875, 2e-5);
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("UTM"));
}

TEST_F(CoordinateEntry, OkWritesThePositionBackAndConfirms) {
    open(GeoPoint{-73.5f, 45.5f});
    QTest::keyClick(dlg->Text3[0], Qt::Key_Return);   // OK is the default button
    EXPECT_TRUE(dlg->confirmed());
    EXPECT_EQ(pending().lon_deg, -73.5f);
    EXPECT_EQ(pending().lat_deg, 45.5f);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CoordinateEntry, OkAfterAnEditWritesTheNewPosition) {
    open(GeoPoint{-73.5f, 45.5f});
    type(dlg->Text3[0], QStringLiteral("7.25"));
    QTest::mouseClick(dlg->Command3, Qt::LeftButton);
    EXPECT_TRUE(dlg->confirmed());
    // 7.25 has an exact float value, so equality is a fair test here.
    EXPECT_EQ(pending().lon_deg, 7.25f);
}

TEST_F(CoordinateEntry, CancelAndEscapeChangeNothing) {
    open(GeoPoint{-73.5f, 45.5f});
    type(dlg->Text3[0], QStringLiteral("7.25"));
    QTest::mouseClick(dlg->Command4, Qt::LeftButton);
    EXPECT_FALSE(dlg->confirmed());
    EXPECT_EQ(pending().lon_deg, -73.5f);
    EXPECT_FALSE(dlg->isVisible());

    // Opening again replaces the dialog and resets the pending centre, so the Escape case does not
    // depend on the Cancel case.
    open(GeoPoint{-73.5f, 45.5f});
    type(dlg->Text3[0], QStringLiteral("7.25"));
    QTest::keyClick(dlg->Text3[0], Qt::Key_Escape);
    EXPECT_FALSE(dlg->confirmed());
    EXPECT_EQ(pending().lon_deg, -73.5f);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CoordinateEntry, OnlyThePendingCentreIsTouched) {
    // A neighbouring field of the same header gets a recognisable value, which would expose an OK
    // that rewrote more than the centre.
    terrain::state().pendingMapHeader.size = 55;
    open(GeoPoint{1.5f, 2.5f});
    dlg->Text3[1]->setText(QStringLiteral("3"));
    dlg->Command3->click();
    EXPECT_EQ(pending().lat_deg, 3.0f);
    EXPECT_EQ(pending().lon_deg, 1.5f);
    EXPECT_EQ(terrain::state().pendingMapHeader.size, 55);
}

} // namespace

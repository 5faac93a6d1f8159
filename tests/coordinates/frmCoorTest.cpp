/*
 * Drives the grid-system options dialog with clicks and checks what reaches the running state and
 * the stored settings. The fixture points the program folder at an empty temporary directory, so a
 * definition file is found only where a test writes one or switches back to the real folder. A
 * typical test opens the dialog, picks a system, sets the field boxes, then applies or cancels.
 * The ticked fields travel as a bit mask in CursLabel, while the system is checked both in
 * coordinateState and under the Coor setting.
 */
#include "coordinates/frmCoor.h"

#include "coordinates/CoordinateText.h"
#include "coordinates/GridSystems.h"
#include "core/Settings.h"
#include "platform/ProgramFolder.h"
#include "tests/coordinates/CoordinateTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class CoordinateOptions : public CoordinateTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<frmCoor> dlg;
    void SetUp() override {
        CoordinateTest::SetUp();
        platform::SetProgramFolder(dir.path());
    }
    void TearDown() override {
        // The dialog goes first, while the temporary folder is still the program folder.
        dlg.reset();
        platform::SetProgramFolder(testsupport::ProgramDir());
        CoordinateTest::TearDown();
    }
    void open() {
        dlg = std::make_unique<frmCoor>();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // Clicks an option on its round indicator, where a user clicks.
    void choose(int option) {
        QRadioButton* button = dlg->Option1[std::size_t(option)];
        // A radio button reacts only over its indicator and label, so a click at the centre of a
        // wide one could miss.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Packs boxes 0 to 4 into bits 0 to 4: boxes 0, 2, 3 and 4 ticked give 1 + 4 + 8 + 16 = 29.
    std::int16_t ticked() const {
        std::int16_t bits = 0;
        for (int i = 0; i < 5; ++i)
            if (dlg->Check1[std::size_t(i)]->isChecked()) bits = std::int16_t(bits | (1 << i));
        return bits;
    }
};

TEST_F(CoordinateOptions, OpensOnTheSystemAndFieldsInUse) {
    open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Coordinates options"));
    EXPECT_EQ(dlg->Frame2->title(), QStringLiteral("Status Bar"));
    EXPECT_TRUE(dlg->Option1[0]->isChecked());
    EXPECT_EQ(dlg->Check1[1]->text(), QStringLiteral("QRA"));
    // The mask drops bit 32, which has no box: 61 - 32 = 29, so the second field alone starts
    // unticked.
    EXPECT_EQ(ticked(), 61 & 31);
}

TEST_F(CoordinateOptions, TheSecondFieldIsNamedAfterTheChoiceBeforeApply) {
    open();
    choose(2);
    EXPECT_EQ(dlg->Check1[1]->text(), QStringLiteral("MGRS"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));   // not yet applied
}

TEST_F(CoordinateOptions, ApplySwitchesTheSystemAndStoresTheSettings) {
    open();
    choose(1);
    // Adds 2 to the initial 29; with the marker 32 the stored value becomes 31 + 32 = 63.
    dlg->Check1[1]->setChecked(true);
    QTest::mouseClick(dlg->Command1, Qt::LeftButton);
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("UTM"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Coor"), QString()), QStringLiteral("UTM"));
    EXPECT_EQ(ReadSettingInt(QStringLiteral("CursLabel"), 0), 63);
    EXPECT_EQ(coordinateState().CursLabel, 63);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CoordinateOptions, NoFieldTickedStoresTheMarkerAlone) {
    open();
    for (QCheckBox* box : dlg->Check1) box->setChecked(false);
    dlg->Command1->click();
    // The fallback 0 differs from 32, so a setting that was not written fails here.
    EXPECT_EQ(ReadSettingInt(QStringLiteral("CursLabel"), 0), 32);
    EXPECT_EQ(coordinateState().CursLabel, 32);
}

TEST_F(CoordinateOptions, AGridDefinitionFileTakesItsDisplayName) {
    testsupport::WriteFile(dir.filePath(QStringLiteral("GEOSYS.DAT")),
                           "Swiss test grid\n6377397.155\n6356078.963\n10\t0\t0\n");
    open();
    choose(3);
    dlg->Command1->click();
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Swiss test grid"));
    // The setting keeps the file name, while the running state holds the name from the file's
    // first line.
    EXPECT_EQ(ReadSetting(QStringLiteral("Coor"), QString()), QStringLiteral("GEOSYS.DAT"));

    // Opened again, the file's option is the one selected.
    open();
    EXPECT_TRUE(dlg->Option1[3]->isChecked());
    EXPECT_EQ(dlg->Check1[1]->text(), QStringLiteral("GEOSYS.DAT"));
}

TEST_F(CoordinateOptions, AnUnreadableFileFallsBackButIsTriedAgainNextTime) {
    open();   // no GEOSYS.DAT in this program folder
    choose(3);
    dlg->Command1->click();
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
    // The setting still names the file although the running system is QRA; that is what allows
    // another try.
    EXPECT_EQ(ReadSetting(QStringLiteral("Coor"), QString()), QStringLiteral("GEOSYS.DAT"));
}

TEST_F(CoordinateOptions, CancelChangesNothing) {
    // Known values are stored first, so untouched settings can be told from missing ones.
    WriteSetting(QStringLiteral("Coor"), QStringLiteral("QRA"));
    WriteSettingInt(QStringLiteral("CursLabel"), 61);
    open();
    choose(2);
    dlg->Check1[0]->setChecked(false);
    QTest::mouseClick(dlg->Command2, Qt::LeftButton);
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
    EXPECT_EQ(coordinateState().CursLabel, kCursLabelDefault);
    EXPECT_EQ(ReadSetting(QStringLiteral("Coor"), QString()), QStringLiteral("QRA"));
    EXPECT_EQ(ReadSettingInt(QStringLiteral("CursLabel"), 0), 61);
}

TEST_F(CoordinateOptions, TheShippedDefinitionFileIsReadable) {
    platform::SetProgramFolder(testsupport::ProgramDir());
    SetGridSystem(QStringLiteral("GEOSYS.DAT"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("User grid (WGS 84)"));
    // The digits are the last five of easting 617190 and northing 5039591 in zone 18.
    EXPECT_EQ(FormatGridRef(-73.5f, 45.5f), QStringLiteral("18T XR 17190 39591"));
}

} // namespace

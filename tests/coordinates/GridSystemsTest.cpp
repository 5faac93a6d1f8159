#include "coordinates/GridSystems.h"

#include "coordinates/CoordinateText.h"
#include "coordinates/UtmMgrs.h"
#include "platform/ProgramFolder.h"
#include "tests/coordinates/CoordinateTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

namespace {

// Each test reads its grid definition files from a program folder of its own.
class GridSelection : public CoordinateTest {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        CoordinateTest::SetUp();
        platform::SetProgramFolder(dir.path());
    }
    void TearDown() override {
        platform::SetProgramFolder(testsupport::ProgramDir());
        CoordinateTest::TearDown();
    }
    void writeDefinition(const QString& name, const QByteArray& content) {
        testsupport::WriteFile(dir.filePath(name), content);
    }
    const GridParameters& grid() const { return coordinateState().grid; }
};

TEST_F(GridSelection, BuiltInNamesSelectThemselvesWithTheResetEllipsoid) {
    for (const char* name : {"QRA", "UTM", "MGRS"}) {
        coordinateState().grid.SemiMajorAxis = 1;
        SetGridSystem(QString::fromLatin1(name));
        EXPECT_EQ(coordinateState().GridSystem, QString::fromLatin1(name));
        EXPECT_EQ(grid().SemiMajorAxis, 6378137.0);
        EXPECT_EQ(grid().SemiMinorAxis, 6356752.314);
        EXPECT_EQ(grid().FalseEasting, 0);
        EXPECT_EQ(grid().FalseNorthing, 0);
    }
    // WGS 84: e2 = 0.00669438..., n = 0.00167922...
    EXPECT_NEAR(grid().e2, 0.00669438, 1e-8);
    EXPECT_NEAR(grid().n, 0.0016792204, 1e-9);
}

TEST_F(GridSelection, AnEmptyNameBecomesQraInTheCallersVariableToo) {
    QString name;
    SetGridSystem(name);
    EXPECT_EQ(name, QStringLiteral("QRA"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
}

TEST_F(GridSelection, ADefinitionFileGivesItsNameAxesAndOffsets) {
    writeDefinition(QStringLiteral("GEOSYS.DAT"),
                    "Local grid\r\n6377397,155\r\n6356078.963\r\n12\t400000\t-100000\r\nignored\r\n");
    SetGridSystem(QStringLiteral("GEOSYS.DAT"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Local grid"));
    EXPECT_DOUBLE_EQ(grid().SemiMajorAxis, 6377397.155);   // "," read as the decimal point
    EXPECT_DOUBLE_EQ(grid().SemiMinorAxis, 6356078.963);
    EXPECT_EQ(grid().GridRowOffset, 12);
    EXPECT_EQ(grid().FalseEasting, 400000);
    EXPECT_EQ(grid().FalseNorthing, -100000);
}

TEST_F(GridSelection, LineFourWithoutTabGivesOnlyTheRowOffset) {
    writeDefinition(QStringLiteral("offsets.dat"), "With offsets\n6378137\n6356752.314\n10\t500\t700\n");
    writeDefinition(QStringLiteral("plain.dat"), "Plain\n6378137\n6356752.314\n 7.5 rows\n");
    SetGridSystem(QStringLiteral("offsets.dat"));
    EXPECT_EQ(grid().FalseEasting, 500);
    SetGridSystem(QStringLiteral("plain.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Plain"));
    EXPECT_EQ(grid().GridRowOffset, 8);   // 7.5 rounded half to even
    EXPECT_EQ(grid().FalseEasting, 0);    // not kept from the previous file
    EXPECT_EQ(grid().FalseNorthing, 0);
}

TEST_F(GridSelection, TabFormWithOneOffsetLeavesBothAtZero) {
    writeDefinition(QStringLiteral("g.dat"), "G\n6378137\n6356752.314\n10\t0\n");
    SetGridSystem(QStringLiteral("g.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("G"));
    EXPECT_EQ(grid().GridRowOffset, 10);
    EXPECT_EQ(grid().FalseEasting, 0);
    EXPECT_EQ(grid().FalseNorthing, 0);
}

TEST_F(GridSelection, FilesThatFallShortSelectQraAndKeepWhatWasRead) {
    writeDefinition(QStringLiteral("three.dat"), "Three lines\n6377563.396\n6356256.910\n");
    SetGridSystem(QStringLiteral("three.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
    EXPECT_DOUBLE_EQ(grid().SemiMajorAxis, 6377563.396);
    EXPECT_DOUBLE_EQ(grid().SemiMinorAxis, 6356256.910);
    EXPECT_EQ(grid().GridRowOffset, 10);
    // The derived values follow the axes that stayed.
    const double a = 6377563.396, b = 6356256.910;
    EXPECT_NEAR(grid().e2, (a * a - b * b) / (a * a), 1e-15);

    writeDefinition(QStringLiteral("badrow.dat"), "Bad row\n6378137\n6356752.314\nten\t0\t0\n");
    SetGridSystem(QStringLiteral("badrow.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));

    SetGridSystem(QStringLiteral("missing.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
    EXPECT_EQ(grid().SemiMajorAxis, 6378137.0);
}

TEST_F(GridSelection, NamesAreMatchedExactly) {
    // "utm" is a file name; without such a file the locator is selected.
    SetGridSystem(QStringLiteral("utm"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
}

TEST_F(GridSelection, AnAxisOfZeroKeepsTheValuesItCannotGive) {
    SetGridSystem(QStringLiteral("UTM"));
    const GridParameters before = grid();
    writeDefinition(QStringLiteral("zero.dat"), "Zero\n0\n6356752.314\n10\n");
    SetGridSystem(QStringLiteral("zero.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Zero"));
    EXPECT_EQ(grid().SemiMajorAxis, 0);
    EXPECT_EQ(grid().e2, before.e2);   // (a² - b²) / a² cannot be formed
    EXPECT_EQ(grid().n, -1);           // (a - b) / (a + b) can
    EXPECT_TRUE(std::isfinite(grid().ep2));
    // Formatting goes on without a fault.
    (void)FormatGridRef(10.0f, 50.0f);
}

TEST_F(GridSelection, ReadGridDefinitionNamesTheFileAndTheLine) {
    writeDefinition(QStringLiteral("two.dat"), "Two\n6378137\n");
    const GridDefinition def = ReadGridDefinition(dir.filePath(QStringLiteral("two.dat")));
    EXPECT_FALSE(def.complete);
    EXPECT_TRUE(def.error.contains(QStringLiteral("two.dat"))) << def.error.toStdString();
    EXPECT_TRUE(def.error.contains(QStringLiteral("line 3"))) << def.error.toStdString();
}

} // namespace

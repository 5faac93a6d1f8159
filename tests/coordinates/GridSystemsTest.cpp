/*
 * Checks how SetGridSystem turns a name into the grid system and ellipsoid held in the shared
 * coordinateState(). QRA, UTM and MGRS select themselves; another name is looked up as a
 * definition file in the program folder, which the fixture points at a temporary directory. A
 * typical test writes such a file, selects it by name and reads the resulting name, axes and
 * offsets back from the state. Some tests also call ReadGridDefinition directly, to examine the
 * error text and the grid that a refused file leaves.
 */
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
    // Removed together with the fixture, so only after TearDown has pointed the program folder
    // elsewhere.
    QTemporaryDir dir;
    void SetUp() override {
        CoordinateTest::SetUp();
        platform::SetProgramFolder(dir.path());
    }
    void TearDown() override {
        // The program folder outlives the fixture; left as it is, later tests in the same process
        // would look for their files in a deleted directory.
        platform::SetProgramFolder(testsupport::ProgramDir());
        CoordinateTest::TearDown();
    }
    void writeDefinition(const QString& name, const QByteArray& content) {
        testsupport::WriteFile(dir.filePath(name), content);
    }
    // Refers to the live state, so a value needed for comparison after another selection has to be
    // copied first.
    const GridParameters& grid() const { return coordinateState().grid; }
};

TEST_F(GridSelection, BuiltInNamesSelectThemselvesWithTheResetEllipsoid) {
    for (const char* name : {"QRA", "UTM", "MGRS"}) {
        // A wrong axis is planted before each selection, so that the checks below cannot pass on
        // values left by the previous round.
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
    // n is (a - b) / (a + b), here 21384.686 / 12734889.314.
    EXPECT_NEAR(grid().n, 0.0016792204, 1e-9);
}

TEST_F(GridSelection, AnEmptyNameBecomesQraInTheCallersVariableToo) {
    QString name;
    // A named variable is passed because the call writes the replacement name back into it.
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
    // The false northing is absent, yet the file counts as complete: its own name is selected, not
    // QRA.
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

    // With no file there are no axes to keep, and the reset ellipsoid applies.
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
    // A copy, since grid() refers to the state that the next selection changes.
    const GridParameters before = grid();
    writeDefinition(QStringLiteral("zero.dat"), "Zero\n0\n6356752.314\n10\n");
    SetGridSystem(QStringLiteral("zero.dat"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Zero"));
    EXPECT_EQ(grid().SemiMajorAxis, 0);
    EXPECT_EQ(grid().e2, before.e2);   // (a² - b²) / a² cannot be formed
    // With a = 0 this is (0 - b) / (0 + b) = -1, whereas e2 would need a division by a² = 0.
    EXPECT_EQ(grid().n, -1);           // (a - b) / (a + b) can
    EXPECT_TRUE(std::isfinite(grid().ep2));
    // Formatting goes on without a fault.
    (void)FormatGridRef(10.0f, 50.0f);
}

// An ellipsoid no grid of the earth has is refused where it is read: the
// message names the file, the line and the value as written; the axes of
// the file never come into force and the locator is selected on the reset
// ellipsoid, as for a file that cannot be read.
struct AbsurdAxes {
    // The axes are kept as text because they go into the file unchanged, which lets a case hold
    // "nan", "1e999" or a decimal comma. The name becomes the suffix of the test's name.
    const char* name;
    const char* major;
    const char* minor;
    const char* inMessage;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct; it must stay in the same namespace as AbsurdAxes.
void PrintTo(const AbsurdAxes& c, std::ostream* os) { *os << c.name; }

class AbsurdEllipsoid : public GridSelection, public ::testing::WithParamInterface<AbsurdAxes> {};

TEST_P(AbsurdEllipsoid, IsRefusedNamingFileLineAndValue) {
    const AbsurdAxes& c = GetParam();
    const QByteArray content = QByteArray("Absurd\n") + c.major + "\n" + c.minor + "\n10\t0\t0\n";
    writeDefinition(QStringLiteral("ABSURD.DAT"), content);
    const GridDefinition def = ReadGridDefinition(dir.filePath(QStringLiteral("ABSURD.DAT")));
    EXPECT_FALSE(def.complete);
    EXPECT_TRUE(def.error.startsWith(dir.filePath(QStringLiteral("ABSURD.DAT")) + QStringLiteral(": line ")))
        << def.error.toStdString();
    EXPECT_TRUE(def.error.contains(QString::fromLatin1(c.inMessage))) << def.error.toStdString();
    EXPECT_EQ(def.grid.SemiMajorAxis, GridParameters{}.SemiMajorAxis);
    EXPECT_EQ(def.grid.SemiMinorAxis, GridParameters{}.SemiMinorAxis);

    // Selected after a user grid of its own: the absurd axes never reach the state.
    writeDefinition(QStringLiteral("bessel.dat"), "Bessel\n6377397.155\n6356078.963\n10\n");
    // Bessel's axes differ from the reset ones, so the comparisons below also fail if the earlier
    // grid simply stays in force.
    SetGridSystem(QStringLiteral("bessel.dat"));
    SetGridSystem(QStringLiteral("ABSURD.DAT"));
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("QRA"));
    const GridParameters reset = ResetGridParameters();
    EXPECT_EQ(grid().SemiMajorAxis, reset.SemiMajorAxis);
    EXPECT_EQ(grid().SemiMinorAxis, reset.SemiMinorAxis);
    EXPECT_DOUBLE_EQ(grid().e2, reset.e2);
    EXPECT_DOUBLE_EQ(grid().arcA, reset.arcA);
}

// The semi-minor axis may not exceed the semi-major one, so 6378138 is refused beside 6378137
// though it lies within the general range; with a semi-major axis of 0 the upper limit is 6400000
// instead. In "6378,137" the comma reads as a decimal point, which gives 6378.137, far below
// 6300000. The case names may hold only letters, digits and underscores, as they become part of
// test names.
INSTANTIATE_TEST_SUITE_P(
    Files, AbsurdEllipsoid,
    ::testing::Values(
        AbsurdAxes{"minor_1e30", "6378137", "1e30",
                   "line 3: expected a semi-minor axis of 6300000 to 6378137 m (at most the semi-major axis), "
                   "found \"1e30\""},
        AbsurdAxes{"minor_zero", "6378137", "0", "line 3: expected a semi-minor axis of 6300000 to 6378137 m"},
        AbsurdAxes{"minor_negative", "6378137", "-6356752.314", "found \"-6356752.314\""},
        AbsurdAxes{"minor_above_major", "6378137", "6378138", "(at most the semi-major axis), found \"6378138\""},
        AbsurdAxes{"minor_beyond_double", "6378137", "1e999", "line 3: expected a semi-minor axis"},
        AbsurdAxes{"minor_not_a_number", "6378137", "nan", "found \"nan\""},
        AbsurdAxes{"minor_infinite", "6378137", "inf", "found \"inf\""},
        AbsurdAxes{"minor_1e30_without_major", "0", "1e30",
                   "line 3: expected a semi-minor axis of 6300000 to 6400000 m, found \"1e30\""},
        AbsurdAxes{"major_1e30", "1e30", "6356752.314",
                   "line 2: expected a semi-major axis of 6300000 to 6400000 m, found \"1e30\""},
        AbsurdAxes{"major_negative", "-6378137", "6356752.314", "line 2:"},
        AbsurdAxes{"major_in_kilometres", "6378,137", "6356752.314", "found \"6378,137\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every ellipsoid the earth has been drawn on is read as it stands.
TEST_F(GridSelection, EarthEllipsoidsAreRead) {
    // The sphere is the limiting case of the axis rule: the semi-minor axis may equal the
    // semi-major one.
    const struct {
        const char* axes;
        double a, b;
    } cases[] = {
        {"6377276.345\n6356075.413", 6377276.345, 6356075.413},   // Everest 1830
        {"6378388\n6356911.946", 6378388, 6356911.946},             // International 1924
        {"6371000\n6371000", 6371000, 6371000},                     // a sphere
    };
    for (const auto& c : cases) {
        // Each round overwrites the same file, so selecting a name that is already known must read
        // the file again; only the axes reveal it, as the grid name stays "Earth".
        writeDefinition(QStringLiteral("e.dat"), QByteArray("Earth\n") + c.axes + "\n10\n");
        SetGridSystem(QStringLiteral("e.dat"));
        EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Earth")) << c.axes;
        EXPECT_DOUBLE_EQ(grid().SemiMajorAxis, c.a);
        EXPECT_DOUBLE_EQ(grid().SemiMinorAxis, c.b);
    }
}

TEST_F(GridSelection, ReadGridDefinitionNamesTheFileAndTheLine) {
    writeDefinition(QStringLiteral("two.dat"), "Two\n6378137\n");
    const GridDefinition def = ReadGridDefinition(dir.filePath(QStringLiteral("two.dat")));
    EXPECT_FALSE(def.complete);
    EXPECT_TRUE(def.error.contains(QStringLiteral("two.dat"))) << def.error.toStdString();
    EXPECT_TRUE(def.error.contains(QStringLiteral("line 3"))) << def.error.toStdString();
}

} // namespace

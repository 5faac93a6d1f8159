// The network report's text: columns, general part, matrix rule, legends,
// the file's bytes and numbers in the user's locale.
#include "ReportFixture.h"

#include "coordinates/CoordinateText.h"
#include "core/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace linktest {
namespace {

using radiolink::BuildNetworkReport;
using radiolink::NetworkReport;
using radiolink::ReportDestination;
using radiolink::ReportInk;
using radiolink::ReportQuality;

QStringList textOf(const NetworkReport& report) {
    QStringList lines;
    for (const radiolink::ReportLine& line : report.lines) lines << line.text();
    return lines;
}

// The ink of the run that covers the 1-based column of the line.
ReportInk inkAt(const radiolink::ReportLine& line, int column) {
    int start = 1;
    for (const radiolink::ReportRun& run : line.runs) {
        if (column < start + run.text.size()) return run.ink;
        start += int(run.text.size());
    }
    ADD_FAILURE() << "no text at column " << column;
    return ReportInk::Black;
}

const QDateTime kGeneratedAt(QDate(2026, 3, 7), QTime(14, 5, 9));

// Restores the default locale after a test that changes it.
struct LocaleGuard {
    QLocale saved;
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

using NetworkReportText = ReportTest;

TEST_F(NetworkReportText, OneNetInTheWindowWithRebroadcast) {
    const NetworkReport report = BuildNetworkReport({1, 1, ReportQuality::WithRebroadcast, ReportDestination::Window, {}});
    ASSERT_TRUE(report.made);
    const QStringList expected = {
        "",
        "Alpha                         ",
        "Topology Voice",
        "144.0 MHz",
        "",
        "Net members:               #  01 02 03 Role:         System:             Antenna:",
        "North                      01    50 00 Command       Handheld            2.0m",
        "South                      02 50       Subordinate   Handheld            2.0m",
        "Relay                      03 00       Rebroadcast   Handheld            2.0m",
        "",
        "                           Quality = 50 - number of resend",
        "",
        "",
    };
    EXPECT_EQ(textOf(report), expected);

    // Inks: member numbers and legend blue, cells green when reachable and
    // red when not, the member's columns grey, names black.
    const auto& rows = report.lines;
    EXPECT_EQ(inkAt(rows[5], 28), ReportInk::Blue);
    EXPECT_EQ(inkAt(rows[5], 31), ReportInk::Blue);
    EXPECT_EQ(inkAt(rows[5], 40), ReportInk::Black);
    EXPECT_EQ(inkAt(rows[6], 1), ReportInk::Black);
    EXPECT_EQ(inkAt(rows[6], 28), ReportInk::Blue);
    EXPECT_EQ(inkAt(rows[6], 34), ReportInk::Green);
    EXPECT_EQ(inkAt(rows[6], 37), ReportInk::Red);
    EXPECT_EQ(inkAt(rows[6], 40), ReportInk::Grey);
    EXPECT_EQ(inkAt(rows[6], 74), ReportInk::Grey);
    EXPECT_EQ(inkAt(rows[10], 28), ReportInk::Blue);
    EXPECT_EQ(radiolink::ReportInkColour(ReportInk::Green), QColor(0, 133, 0));
    EXPECT_EQ(radiolink::ReportInkColour(ReportInk::Red), QColor(200, 0, 0));
}

// The matrix rule: which entry each quality option shows, in which ink.
struct MatrixCase {
    const char* name;
    std::int16_t net;
    ReportQuality quality;
    int row;               // line of the member's row
    QString cells;         // columns 31.. of the row up to the role
    ReportInk firstInk;    // ink of the first cell shown
    QString legend;
};

class MatrixRule : public ReportTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(MatrixRule, CellsAndLegend) {
    const MatrixCase& c = GetParam();
    const NetworkReport report = BuildNetworkReport({c.net, c.net, c.quality, ReportDestination::Window, {}});
    const QStringList lines = textOf(report);
    ASSERT_GT(lines.size(), c.row);
    EXPECT_EQ(lines[c.row].mid(30, c.cells.size()), c.cells) << lines.join('\n').toStdString();
    const int firstCell = 31 + int(c.cells.indexOf(QRegularExpression("\\d")));
    EXPECT_EQ(inkAt(report.lines[std::size_t(c.row)], firstCell), c.firstInk);
    EXPECT_TRUE(lines.contains(QString(27, ' ') + c.legend));
}

INSTANTIATE_TEST_SUITE_P(
    Report, MatrixRule,
    ::testing::Values(
        // Direct paths: the direct entry, red below 50.
        MatrixCase{"direct_voice", 1, ReportQuality::DirectPaths, 6, "   62 45 ", ReportInk::Green,
                   "Quality = 50 + signal margin in dB"},
        MatrixCase{"direct_voice_failing", 1, ReportQuality::DirectPaths, 8, "45       ", ReportInk::Red,
                   "Quality = 50 + signal margin in dB"},
        // With rebroadcast: the relay entry, "00" in red when unreachable.
        MatrixCase{"relay_unreachable", 1, ReportQuality::WithRebroadcast, 8, "00       ", ReportInk::Red,
                   "Quality = 50 - number of resend"},
        // A star net shows its direct entries under the resend legend.
        MatrixCase{"star_with_rebroadcast", 2, ReportQuality::WithRebroadcast, 6, "   47 ", ReportInk::Red,
                   "Quality = 50 - number of resend"}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST_F(NetworkReportText, FileOfTwoNets) {
    platform::SetProgramFolder(dir.path());
    const NetworkReport report = BuildNetworkReport({1, 2, ReportQuality::WithRebroadcast, ReportDestination::File, kGeneratedAt});
    QString error;
    const QString path = radiolink::NetworkReportFilePath();
    EXPECT_EQ(QFileInfo(path).fileName(), "report.txt");
    ASSERT_TRUE(radiolink::WriteNetworkReportFile(report, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF\r\n")) << bytes.left(8).toHex().toStdString();
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends in CR LF";
    EXPECT_TRUE(bytes.endsWith("resend\r\n\r\n"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    SCOPED_TRACE(lines.join(QLatin1Char('\n')).toStdString());

    const auto after = [&lines](const QString& first, int count) {
        const qsizetype at = lines.indexOf(first);
        return at < 0 ? QStringList() : lines.mid(at, count);
    };
    const QString dashes(75, '-');
    const auto grid = [](int u) {
        const network::UnitRecord& unit = network::state().units[u];
        return FormatGridRef(unit.longitude_deg, unit.latitude_deg);
    };
    EXPECT_EQ(lines.mid(1, 9), (QStringList{
                                   ProductTitle(),
                                   "Report generated at 14:05:09 on 03-07-2026",
                                   dashes,
                                   "General information",
                                   dashes,
                                   "Net file      /home/user/Nets/Club.csv",
                                   "Map file      /home/user/Maps/Alps.map",
                                   "Map centre    45\u00B030'00\"N 007\u00B030'00\"E " + FormatGridRef(7.5f, 45.5f),
                                   "Map size      111.0 km N-S, 111.00 E-W",
                               }));
    // Active units: the disabled unit and the unit off the map are missing.
    EXPECT_EQ(after("Active units information", 8),
              (QStringList{
                  "Active units information",
                  dashes,
                  "Name                Location                                     Elevation",
                  "",
                  "North               45\u00B045'00\"N 007\u00B030'00\"E " + grid(1) + "                350.0m",
                  "South               45\u00B015'00\"N 007\u00B030'00\"E " + grid(2) + "                120.0m",
                  "Relay               45\u00B030'00\"N 007\u00B045'00\"E " + grid(3) + "                95.5m",
                  dashes,
              }));
    // A line loss of -12.5 dB takes 7 characters from column 31 and pushes
    // the supplemental loss to column 37 of the next line.
    EXPECT_EQ(after("Systems", 7),
              (QStringList{
                  "Systems",
                  dashes,
                  "Name                Pwr Tx    Loss  Loss (+)  Rx thr.   Ant. G. Ant. Type",
                  "",
                  "Handheld            5.000W    0.5dB 0.000dB/m -107.0dBm 2.0dBi  omni.ant",
                  "Dish link           10.000W   -12.5dB",
                  "                                    0.050dB/m -107.0dBm 2.0dBi  yagi.ant",
              }));
    EXPECT_EQ(after("Active nets information", 3), (QStringList{"Active nets information", dashes, ""}));
    EXPECT_EQ(after("Alpha                         ", 9),
              (QStringList{
                  "Alpha                         ",
                  "Topology Voice",
                  "144.0 MHz",
                  "Vertical polarization",
                  "Mode of variability is Spot, at",
                  "70% of situations",
                  "Refractivity= 301 N-units, conductivity= 0.005 S/m, permittivity= 15",
                  "Continental temperate climate",
                  "",
              }));
    // The star net: two members (the disabled one is left out), the Slave's
    // antenna aimed at North due north of it, the Master's at 123.4 degrees.
    EXPECT_EQ(after("Bravo                         ", 15),
              (QStringList{
                  "Bravo                         ",
                  "Topology Star",
                  "430.0 MHz to 440.0 MHz",
                  "Vertical polarization",
                  "Mode of variability is Broadcast, at",
                  "50% of time, 50% of locations, 70% of situations, 12.5% of city",
                  "Refractivity= 301 N-units, conductivity= 0.005 S/m, permittivity= 15",
                  "Continental temperate climate",
                  "",
                  "Net members:               #  01 02 Role:         System:             Antenna:",
                  "North                      01    47 Master        Dish link           2.0m      123.4\u00B0",
                  "Low                        02 47    Slave         Dish link           2.0m      0.0\u00B0",
                  "",
                  "                           Quality = 50 - number of resend",
                  "",
              }));
}

TEST_F(NetworkReportText, NumbersFollowTheLocale) {
    LocaleGuard comma{QLocale(QLocale::German, QLocale::Germany)};
    const QStringList lines =
        textOf(BuildNetworkReport({1, 2, ReportQuality::DirectPaths, ReportDestination::File, kGeneratedAt}));
    EXPECT_TRUE(lines.contains("144,0 MHz"));
    EXPECT_TRUE(lines.contains("430,0 MHz to 440,0 MHz"));
    EXPECT_TRUE(lines.contains("Handheld            5,000W    0,5dB 0,000dB/m -107,0dBm 2,0dBi  omni.ant"));
    EXPECT_TRUE(lines.contains("50% of time, 50% of locations, 70% of situations, 12,5% of city"));
    EXPECT_TRUE(lines.contains("Refractivity= 301 N-units, conductivity= 0,005 S/m, permittivity= 15"));
}

// A role without a name prints empty and the rest of the report follows.
TEST_F(NetworkReportText, RoleWithoutNamePrintsEmpty) {
    network::state().membership(1, 3) = std::uint8_t(network::kMemberBit | 3);
    const QStringList lines =
        textOf(BuildNetworkReport({1, 2, ReportQuality::WithRebroadcast, ReportDestination::Window, {}}));
    EXPECT_TRUE(lines.contains("Relay                      03 00                     Handheld            2.0m"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Bravo                         "));
}

// One net only (or the window): no general part; a net without enabled
// members has no section; nets outside the table give nothing.
TEST_F(NetworkReportText, RangesAndEmptyNets) {
    const QStringList single =
        textOf(BuildNetworkReport({2, 2, ReportQuality::WithRebroadcast, ReportDestination::File, {}}));
    ASSERT_GE(single.size(), 2);
    EXPECT_EQ(single[1], "Bravo                         ");
    EXPECT_FALSE(single.contains("General information"));

    network::state().units[1].flags = 0;
    network::state().units[5].flags = 0;
    const NetworkReport empty = BuildNetworkReport({2, 2, ReportQuality::WithRebroadcast, ReportDestination::Window, {}});
    EXPECT_TRUE(empty.made);
    EXPECT_EQ(textOf(empty), QStringList{""});

    for (std::int16_t first : {0, 3})
        EXPECT_FALSE(BuildNetworkReport({first, first, ReportQuality::WithRebroadcast, ReportDestination::File, {}}).made);
}

// A report.txt that cannot be written says so, naming the file: here its
// folder is a plain file, which stops every user, root included.
TEST_F(NetworkReportText, UnwritableFileSaysWhy) {
    const QString notAFolder = dir.filePath("program");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    platform::SetProgramFolder(notAFolder);
    const QString path = radiolink::NetworkReportFilePath();
    QString error;
    const NetworkReport report = BuildNetworkReport({1, 2, ReportQuality::WithRebroadcast, ReportDestination::File, {}});
    EXPECT_FALSE(radiolink::WriteNetworkReportFile(report, path, &error));
    EXPECT_TRUE(error.contains("report.txt")) << error.toStdString();
}

} // namespace
} // namespace linktest

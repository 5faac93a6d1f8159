#include "core/ArgText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetWindowValues.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "network/NetworkValueRanges.h"
#include "network/TextNetworkFile.h"
#include "network/TextNetworkFileIO.h"
#include "network/frmCSV.h"
#include "platform/Cp1252.h"
#include "platform/NativeNames.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapFile.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "tests/network/GroundMapFixture.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

using namespace network;
using testsupport::MessageCapture;

namespace {

// ---------------------------------------------------------------- in memory

// A set of files held in memory, as the reader sees them.
struct MemoryFiles {
    std::map<QString, QByteArray> files;

    TextSetSource source() const {
        TextSetSource s;
        s.read = [this](const QString& path, QByteArray& bytes, QString& error) {
            const auto it = files.find(path);
            if (it == files.end()) {
                error = path + QStringLiteral(": no such file");
                return false;
            }
            bytes = it->second;
            return true;
        };
        s.exists = [this](const QString& path) { return files.count(path) > 0; };
        s.list = [this](const QString& folder) {
            QStringList names;
            for (const auto& [path, bytes] : files)
                if (path.startsWith(folder) && !path.mid(folder.size()).contains(QLatin1Char('/')))
                    names << path.mid(folder.size());
            return names;
        };
        return s;
    }
};

QByteArray lines(const QStringList& l) { return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1(); }

// A main file naming the given companions.
QByteArray mainFile(const QStringList& includes, const QString& separator = QStringLiteral(",")) {
    QStringList l{"\"Velatra\"", "\"$Version\"", "\"4000\"", "\"" + separator + "\"", "\"$Map\"", "\"area.map\"",
                  "\"$Picture\"", "\"$Land\"", "\"\"", "\"$Include\""};
    for (const QString& i : includes) l << "\"" + i + "\"";
    return lines(l);
}

// The network file of a set of 3 nets, 20 units and 5 systems.
QStringList networkLines(const QString& sep = QStringLiteral(",")) {
    QStringList l{"\"Velatra\"", "$Net", "\"Nbr nets\",\"Nbr units\",\"Nbr systems\"", "\"3\",\"20\",\"5\""};
    if (sep != QLatin1String(",")) for (QString& s : l) s.replace(QLatin1Char(','), sep);
    return l;
}

struct Read {
    TextSetReadResult result;
    NetworkFileContent content;
};

Read readSet(const MemoryFiles& files, const QString& mainPath = QStringLiteral("/set/n.csv")) {
    Read r;
    ReDimNetwork(r.content.tables, 2, 12, 4);
    r.result = ReadTextNetworkSet(mainPath, files.source(), r.content);
    return r;
}

// A set of a main file and a network file, with more lines for one file.
MemoryFiles smallSet(const QStringList& netLines, const QStringList& extraNetwork = {},
                     const QStringList& netData = {}) {
    MemoryFiles f;
    f.files["/set/n.csv"] = mainFile({"/set/n_Network.csv", "/set/n_NetData.csv"});
    f.files["/set/n_Network.csv"] = lines(networkLines() + netLines + extraNetwork);
    f.files["/set/n_NetData.csv"] = lines(QStringList{"\"Velatra\""} + netData);
    return f;
}

// ---------------------------------------------------------------- edge cases

struct EdgeCase {
    const char* name;
    std::function<MemoryFiles()> files;
    std::function<void(const NetworkFileContent&, const TextSetReadResult&)> check;
};

class TextSetEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(TextSetEdgeCases, ReadAsASpreadsheetLeavesThem) {
    const EdgeCase& c = GetParam();
    const Read r = readSet(c.files());
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    c.check(r.content, r.result);
}

const QString kNetHeader = QStringLiteral("\"Net ID\",\"Net name\",\"Visible\",\"Min\",\"Max\",\"Refr\",\"Cond\",\"Perm\","
                                          "\"Pol\",\"Clim\",\"Stat\",\"T\",\"L\",\"S\",\"Topo\",\"Rebro\",\"Urban\"");

const EdgeCase kEdgeCases[] = {
    // A member's system beyond the list is named and leaves it without a
    // system, as the .net reader does: the set opens.
    {"NetSystemBeyondTheSystems",
     [] { return smallSet({}, {}, {"$NetRole", "Net/Unit,3", "1,1", "$NetSystem", "Net/Unit,3", "1,6"}); },
     [](const NetworkFileContent& c, const TextSetReadResult& r) {
         ASSERT_EQ(r.changedValues.size(), 1);
         EXPECT_EQ(r.changedValues[0], QStringLiteral("/set/n_NetData.csv: line 7: column 2 \"unit 3 system\": system 6 "
                                                      "of unit 3 in net 1 is beyond the 5 systems; the unit has no system there"));
         EXPECT_EQ(c.tables.systemNumber(1, 3), 0);
         EXPECT_TRUE(c.tables.membership(1, 3) & kMemberBit);
     }},
    // Values no box of the networks window takes (a refractivity of 600,
    // a negative line loss, an antenna 10 cm high) read as the value of a
    // new net, system or member, named with their file; a net without
    // members or a system nobody uses keeps what the file says.
    {"ValuesOutsideTheWindowsRangesReadAsDefaults",
     [] {
         MemoryFiles f = smallSet({kNetHeader, "1,Club,1,144,148,600,0.005,15,1,5,0,50,50,70,0,0,0",
                                   "2,Idle,1,144,148,600,0.005,15,1,9,0,50,50,70,0,0,0"},
                                  {},
                                  {"$NetRole", "Net/Unit,3", "1,1", "$NetSystem", "Net/Unit,3", "1,2",
                                   "$NetAntHeight", "Net/Unit,3", "1,0.1"});
         f.files["/set/n.csv"] = mainFile({"/set/n_Network.csv", "/set/n_System.csv", "/set/n_NetData.csv"});
         f.files["/set/n_System.csv"] = lines({"t", "$System", "h", "1,Spare,10,-7,0,,2,2,-107",
                                              "2,VHF,10,-3,0,,2,2,-107"});
         return f;
     },
     [](const NetworkFileContent& c, const TextSetReadResult& r) {
         const NetworkTables& t = c.tables;
         EXPECT_FLOAT_EQ(t.nets[1].refractivity_N, 301);
         EXPECT_FLOAT_EQ(t.nets[2].refractivity_N, 600);
         EXPECT_EQ(t.nets[2].climate, 9);
         EXPECT_FLOAT_EQ(t.systems[2].lineLoss_dB, 0.5f);
         EXPECT_FLOAT_EQ(t.systems[1].lineLoss_dB, -7);
         EXPECT_FLOAT_EQ(t.antennaHeight_m(1, 3), 0);   // the system's height applies
         EXPECT_EQ(r.changedValues,
                   (QStringList{QStringLiteral("/set/n_Network.csv: net 1 \"Club\": refractivity (N) 600 lies outside "
                                               "250..400; read as 301"),
                                QStringLiteral("/set/n_System.csv: system 2 \"VHF\": line loss (dB) -3 lies outside "
                                               "0..500; read as 0.5"),
                                QStringLiteral("/set/n_NetData.csv: net 1, unit 3 \"Unit    3\": antenna height (m) 0.1 "
                                               "lies outside 0.5..99999; read as 0")}));
     }},
    {"LowerCaseTagsSemicolonsAndDecimalCommas",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = mainFile({"/set/n_Network.csv"}, QStringLiteral(";"));
         f.files["/set/n_Network.csv"] =
             lines({"\"Velatra\"", "$net", "a;b;c", "3;20;5", "h",
                    "\"2\";\"Hill; top\";\"1\";\"144,5\";\"148\";\"301\";\"0,005\";\"15\";\"1\";\"5\";\"0\";"
                    "\"50\";\"50\";\"70\";\"2\";\"0\";\"12,25\"",
                    "$STYLE", "x", "\"1\";\"af\";\"B5\";\"81\""});
         return f;
     },
     [](const NetworkFileContent& c, const TextSetReadResult&) {
         EXPECT_EQ(c.tables.nets.count(), 3);
         EXPECT_EQ(c.tables.units.count(), 20);
         EXPECT_FLOAT_EQ(c.tables.nets[2].minFrequency_MHz, 144.5f);
         EXPECT_FLOAT_EQ(c.tables.nets[2].conductivity_Spm, 0.005f);
         EXPECT_EQ(c.tables.nets[2].name.trimmed(), QStringLiteral("Hill; top"));
         EXPECT_EQ(c.tables.nets[2].topology, 258);
         EXPECT_DOUBLE_EQ(c.tables.additionalLossPercent[2], 12.25);
         EXPECT_EQ(c.tables.nets[1].name.trimmed(), QStringLiteral("Net  1"));   // no row: defaults
         EXPECT_EQ(c.settings.style.propagationMode, 1);
         EXPECT_EQ(c.settings.style.bytes, (std::array<std::uint8_t, 3>{175, 181, 129}));
         EXPECT_EQ(c.settings.mapFile, QStringLiteral("area.map"));
     }},
    {"TopologyCellKeepsItsLowByteAndVisibleCellsBelowOneHide",
     [] {
         return smallSet({kNetHeader,
                          "1,a,-1,144,148,301,0.005,15,1,5,0,50,50,70,258,0,0",
                          "2,b,0,144,148,301,0.005,15,1,5,0,50,50,70,1,0,0",
                          "3,c,1,144,148,301,0.005,15,1,5,0,50,50,70,0,0,0,extra,cells"});
     },
     [](const NetworkFileContent& c, const TextSetReadResult&) {
         EXPECT_EQ(c.tables.nets[1].topology, 2);
         EXPECT_EQ(c.tables.nets[2].topology, 1);
         EXPECT_EQ(c.tables.nets[3].topology, 256);
     }},
    {"ContourOneReadsAsAllBitsAndMissingCoverageKeepsTheOld",
     [] {
         return smallSet({}, {"$Coverage", "h", "\"12,5\",1,FFFF00,1,FF,0.01,80,0,360,1,1,FFFF,2,3"});
     },
     [](const NetworkFileContent& c, const TextSetReadResult& r) {
         EXPECT_TRUE(r.coverageSet);
         EXPECT_EQ(c.settings.coverage.Contour, -1);
         EXPECT_FLOAT_EQ(c.settings.coverage.AntennaAzimuth, 12.5f);
         EXPECT_EQ(c.settings.coverage.ColorArea, 0xFFFF00);
         EXPECT_FLOAT_EQ(c.settings.coverage.TargetH, 3);
     }},
    {"UnitRowsPlacedByIdWithEnabledBitIconsAndTwoLineText",
     [] {
         MemoryFiles f = smallSet({});
         f.files["/set/n.csv"] = mainFile({"/set/n_Network.csv", "/set/n_Unit.csv"});
         f.files["/set/n_Unit.csv"] = lines(
             {"t", "$Unit", "header", "\"7\",\"Ridge\",\"3\",\"45,5\",\"-73,25\",\"120\",\"257\",\"FF\",\"2\",\"0\","
                                      "\"line one\\nline two\",\"255\"",
              "\"4\",\"Valley\",\"2\",\"1\",\"1\",\"0\",\"0\",\"FFFFFF\",\"0\",\"0\",\"\",\"0\"",
              "\"5\",\"Short\",\"1\",\"1\",\"1\",\"0\",\"0\",\"FFFFFF\",\"0\",\"0\",\"\""});
         return f;
     },
     [](const NetworkFileContent& c, const TextSetReadResult&) {
         const UnitRecord& u = c.tables.units[7];
         EXPECT_EQ(u.name.trimmed(), QStringLiteral("Ridge"));
         EXPECT_EQ(u.flags & kUnitEnabled, 1);
         EXPECT_FLOAT_EQ(u.latitude_deg, 45.5f);
         EXPECT_FLOAT_EQ(u.longitude_deg, -73.25f);
         EXPECT_EQ(u.locked, 255);
         EXPECT_EQ(u.foreColor, 0xFF);
         EXPECT_EQ((u.flags >> 1) & 3, 1);   // icon 257: bank 1, byte 0
         EXPECT_EQ(c.tables.unitExtras[7].iconByte, 0);
         EXPECT_EQ(c.tables.unitExtras[7].description, QStringLiteral("line one\r\nline two"));
         EXPECT_EQ(c.tables.units[4].flags & kUnitEnabled, 0);   // "2" disables
         EXPECT_EQ(c.tables.units[4].name.trimmed(), QStringLiteral("Valley"));
         EXPECT_EQ(c.tables.units[5].name.trimmed(), QStringLiteral("Unit    5"));   // 11 cells: skipped
     }},
    {"AntennaTypesKeepTheirCaseAndCharacters",
     [] {
         MemoryFiles f = smallSet({});
         f.files["/set/n.csv"] = mainFile({"/set/n_Network.csv", "/set/n_System.csv"});
         f.files["/set/n_System.csv"] = lines({"t", "$System", "h",
                                              "1,\"VHF\",\"25\",\"1,5\",\"0,1\",\"OMNI.ANT\",\"2,15\",\"10\",\"-110\"",
                                              "2,\"UHF\",25,1,0,\"Yagi,6 el.ANT\",9,12,-107"});
         return f;
     },
     [](const NetworkFileContent& c, const TextSetReadResult&) {
         EXPECT_TRUE(c.tables.systemExtras[1].antennaType.isEmpty());
         EXPECT_EQ(c.tables.systemExtras[2].antennaType, QStringLiteral("Yagi,6 el.ANT"));
         EXPECT_FLOAT_EQ(c.tables.systems[1].lineLoss_dB, 1.5f);
         EXPECT_FLOAT_EQ(c.tables.systems[1].antennaGain_dBi, 2.15f);
         EXPECT_FLOAT_EQ(c.tables.systemExtras[1].supplementalLoss_dBpm, 0.1f);
         EXPECT_FLOAT_EQ(c.tables.systems[1].rxThreshold_dBm, -110);
     }},
    {"NetDataHeaderWithAnEmptyCellAimedAndCommaCells",
     [] {
         return smallSet({}, {}, {"$NetRole", "\"Net/Unit\",\"3\",\"\",\"7\"", "\"2\",\"1\",\"129\",\"4\"",
                                  "\"3\",\"2\"",   // cut short by a spreadsheet: ignored whole
                                  "$NetSystem", "x", "\"2\",\"4\",\"\"",
                                  "$NetAntHeight", "x", "\"2\",\"15,5\",\"2\"",
                                  "$NetAntAzt", "x", "\"2\",\"U12\",\"45,5\"",
                                  "$NetAntElv", "x", "\"2\",\"U12\",\"-2,5\""});
     },
     [](const NetworkFileContent& c, const TextSetReadResult&) {
         const NetworkTables& t = c.tables;
         EXPECT_EQ(t.membership(2, 3), 0x80);   // role cell 1: role 0
         EXPECT_EQ(t.membership(2, 7), 0x80);   // 129: role 0 with the member bit
         EXPECT_EQ(t.membership(3, 3), 0);
         EXPECT_EQ(t.systemNumber(2, 3), 4);
         EXPECT_EQ(t.systemNumber(2, 7), 1);
         EXPECT_FLOAT_EQ(t.antennaHeight_m(2, 3), 15.5f);
         EXPECT_FLOAT_EQ(t.antennaHeight_m(2, 7), 0);   // equal to its system's 2 m: no override
         EXPECT_EQ(t.antennaAzimuth(2, 3), 10012);
         EXPECT_EQ(t.antennaAzimuth(2, 7), 455);
         EXPECT_EQ(t.antennaElevation(2, 3), 0);   // a "U" elevation follows the aim
         EXPECT_EQ(t.antennaElevation(2, 7), -25);
     }},
    {"MovedSetFindsItsFilesBesideTheMainFile",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = mainFile({"/old/place/n_Network.csv", "C:\\Nets\\n_NetData.csv"});
         f.files["/set/n_Network.csv"] = lines(networkLines());
         f.files["/set/n_NetData.csv"] = lines({"t", "$NetRole", "\"Net/Unit\",\"4\"", "\"1\",\"2\""});
         return f;
     },
     [](const NetworkFileContent& c, const TextSetReadResult&) { EXPECT_EQ(c.tables.membership(1, 4), 0x81); }},
    {"FileListedTwiceIsReadTwiceAndLastLandLineWins",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = lines({"t", "$Version", "4000", ",", "$Picture", "Maps/Valley.PNG", "",
                                        "$Land", "first.dat", "", "second.dat", "$Include", "n_Network.csv",
                                        "/set/n_Extra.csv", "/set/n_Extra.csv"});
         f.files["/set/n_Network.csv"] = lines(networkLines());
         f.files["/set/n_Extra.csv"] = lines({"t", "$Picture", "b.png"});
         return f;
     },
     [](const NetworkFileContent& c, const TextSetReadResult& r) {
         EXPECT_EQ(r.pictures, (QStringList{"Maps/Valley.PNG", "b.png", "b.png"}));
         EXPECT_EQ(c.settings.landHeightFile, QStringLiteral("second.dat"));
         EXPECT_TRUE(r.landHeightFileSet);
     }},
};

INSTANTIATE_TEST_SUITE_P(Sets, TextSetEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- bad input

struct BadCase {
    const char* name;
    std::function<MemoryFiles()> files;
    const char* file;       // the file the message names
    int line;               // and its line
    const char* fault;      // a piece of the message
};

class TextSetBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(TextSetBadInput, IsRefusedNamingFileLineAndFault) {
    const BadCase& c = GetParam();
    const Read r = readSet(c.files());
    EXPECT_NE(r.result.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(r.result.error.startsWith(QStringLiteral("%1: line %2: ").arg(QLatin1String(c.file)).arg(c.line)))
        << qPrintable(r.result.error);
    EXPECT_TRUE(r.result.error.contains(QLatin1String(c.fault))) << qPrintable(r.result.error);
}

const BadCase kBadCases[] = {
    {"TruncatedMainFile",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = lines({"t", "$Version", "4000", ",", "$Map", "a.map", "$Pic"});
         return f;
     },
     "/set/n.csv", 7, "without the \"$Net\" table sizes"},
    {"NoVersion",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = lines({"t", "$Map", "a.map"});
         return f;
     },
     "/set/n.csv", 2, "before \"$Version\""},
    {"NoTagAtAll",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = lines({"a,b", "c,d"});
         return f;
     },
     "/set/n.csv", 2, "no \"$Version\""},
    {"Version3000",
     [] {
         MemoryFiles f;
         f.files["/set/n.csv"] = lines({"t", "$Version", "3000"});
         return f;
     },
     "/set/n.csv", 3, "format \"3000\""},
    {"ZeroNets",
     [] {
         MemoryFiles f = smallSet({});
         f.files["/set/n_Network.csv"] = lines({"t", "$Net", "h", "0,20,5"});
         return f;
     },
     "/set/n_Network.csv", 4, "nets \"0\" lies outside 1..50"},
    {"TooManyUnits",
     [] {
         MemoryFiles f = smallSet({});
         f.files["/set/n_Network.csv"] = lines({"t", "$Net", "h", "5,99999,5"});
         return f;
     },
     "/set/n_Network.csv", 4, "units \"99999\" lies outside 1..2000"},
    {"StyleByteTooLarge", [] { return smallSet({}, {"$Style", "h", "0,1FF,B5,81"}); }, "/set/n_Network.csv", 7,
     "does not fit a byte"},
    {"PolarizationTooLarge",
     [] { return smallSet({kNetHeader, "1,a,1,144,148,301,0.005,15,40000,5,0,50,50,70,0,0,0"}); },
     "/set/n_Network.csv", 6, "Polarization \"40000\""},
    {"NetRowBeyondTheTables",
     [] { return smallSet({kNetHeader, "4,a,1,144,148,301,0.005,15,1,5,0,50,50,70,0,0,0"}); },
     "/set/n_Network.csv", 6, "net 4 is beyond the 3 nets"},
    {"NetDataNetBeyondTheTables",
     [] { return smallSet({}, {}, {"$NetRole", "Net/Unit,3", "9,1"}); }, "/set/n_NetData.csv", 4,
     "net 9 is beyond"},
    {"HeaderUnitBeyondTheTables", [] { return smallSet({}, {}, {"$NetRole", "Net/Unit,21"}); },
     "/set/n_NetData.csv", 3, "unit 21 in the header"},
    {"MissingCompanionFile",
     [] {
         MemoryFiles f = smallSet({});
         f.files.erase("/set/n_NetData.csv");
         return f;
     },
     "/set/n.csv", 12, "\"/set/n_NetData.csv\" is missing"},
    {"SelfIncludingSet",
     [] {
         MemoryFiles f = smallSet({});
         f.files["/set/n_Network.csv"] = lines(networkLines() + QStringList{"$Include", "/set/n_Loop.csv"});
         f.files["/set/n_Loop.csv"] = lines({"t", "$Include", "/set/n_Network.csv"});
         return f;
     },
     "/set/n_Loop.csv", 3, "leads back into its own list"},
    {"RoleCellOverflows", [] { return smallSet({}, {}, {"$NetRole", "Net/Unit,3", "1,70000"}); },
     "/set/n_NetData.csv", 4, "role \"70000\""},
    {"AzimuthOverflows",
     [] { return smallSet({}, {}, {"$NetRole", "Net/Unit,3", "1,1", "$NetAntAzt", "x", "1,U99999"}); },
     "/set/n_NetData.csv", 7, "\"U99999\" does not fit"},
};

INSTANTIATE_TEST_SUITE_P(Sets, TextSetBadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });


// ---------------------------------------------------------------- spreadsheet-written sets

// A unit file as a spreadsheet saves it: the tag, the header, then `rows`,
// with the given line end, in UTF-8 (with or without a byte-order mark) or
// code page 1252.
enum class Encoding { Cp1252, Utf8, Utf8Bom };
QByteArray unitFile(const QStringList& rows, const char* lineEnd = "\r\n", Encoding encoding = Encoding::Cp1252) {
    const QString text = (QStringList{"$Unit", "Unit ID,Unit name,Enabled,Latitude,Longitude,Elevation,Icon,"
                                               "Forecolor,Style,Backcolor,Text,Locked"} +
                          rows)
                             .join(QLatin1String(lineEnd)) +
                         QLatin1String(lineEnd);
    if (encoding == Encoding::Cp1252) return platform::toCp1252(text);
    return (encoding == Encoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

QString unitRow(int id, const QString& name, const QString& lat = QStringLiteral("46.5"),
                const QString& text = QString()) {
    return QStringLiteral("%1,\"%2\",1,%3,7,500,1,FFFFFF,0,0,\"%4\",0").arg(id).arg(name, lat, text);
}

MemoryFiles spreadsheetSet(const QByteArray& units) {
    MemoryFiles f = smallSet({});
    f.files["/set/n.csv"] = mainFile({"/set/n_Network.csv", "/set/n_Unit.csv", "/set/n_NetData.csv"});
    f.files["/set/n_Unit.csv"] = units;
    return f;
}

// A set copied under another name still lists the files of the set it was copied from:
// each listed file whose name tells its kind ("..._Unit.csv", any letter case) is read
// from the set's own file of that kind beside the main file when that stands there;
// a listed file of no kind is read where it is listed, and the set's own file it
// stands for is named as not read.
TEST(TextSetReader, TheSetsOwnFilesBesideItAreReadWhateverTheListCallsThem) {
    MemoryFiles f;
    f.files["/copy/plan-v2.csv"] = mainFile({"/orig/plan_Network.csv", "/orig/PLAN_UNIT.CSV", "/orig/systems.csv"});
    f.files["/orig/plan_Network.csv"] = lines({"\"Velatra\"", "$Net", "h", "\"1\",\"9\",\"1\""});
    f.files["/copy/plan-v2_Network.csv"] = lines(networkLines());
    f.files["/orig/PLAN_UNIT.CSV"] = unitFile({unitRow(1, QStringLiteral("Original"))});
    f.files["/copy/plan-v2_Unit.csv"] = unitFile({unitRow(1, QStringLiteral("Copy's own"))});
    f.files["/orig/systems.csv"] = lines({"t", "$System", "h", "1,Listed,10,-7,0,,2,2,-107"});
    f.files["/copy/plan-v2_System.csv"] = lines({"t", "$System", "h", "1,Beside,10,-7,0,,2,2,-107"});
    const Read r = readSet(f, QStringLiteral("/copy/plan-v2.csv"));
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    EXPECT_EQ(r.content.tables.units.count(), 20);   // the copy's network file: 3 nets, 20 units
    EXPECT_EQ(r.content.tables.units[1].name.trimmed(), QStringLiteral("Copy's own"));
    EXPECT_EQ(r.content.tables.systems[1].name.trimmed(), QStringLiteral("Listed"));
    EXPECT_EQ(r.result.filesRead, (QStringList{"/copy/plan-v2.csv", "/copy/plan-v2_Network.csv",
                                               "/copy/plan-v2_Unit.csv", "/orig/systems.csv"}));
    EXPECT_EQ(r.result.ownFilesNotRead, QStringList{"/copy/plan-v2_System.csv"});

    // The original gone: the copy opens all the same.
    for (const char* gone : {"/orig/plan_Network.csv", "/orig/PLAN_UNIT.CSV"}) f.files.erase(QString::fromLatin1(gone));
    const Read alone = readSet(f, QStringLiteral("/copy/plan-v2.csv"));
    ASSERT_EQ(alone.result.outcome, LoadOutcome::Loaded) << qPrintable(alone.result.error);
    EXPECT_EQ(alone.content.tables.units[1].name.trimmed(), QStringLiteral("Copy's own"));
}

// A set from another system: its files all in capitals or in lower case, its list giving
// Windows paths in yet another letter case. Each member is its own file of the kind in
// any letter case; the open names every file read in place of the one listed, and the
// files beside it that bear a listed name and were not read; a listed file found in no
// letter case is named as missing.
TEST(TextSetReader, MembersAreFoundInAnyLetterCaseAndWhatWasNotReadIsNamed) {
    MemoryFiles f;
    const QStringList listed = {"C:\\Data\\Plan_Network.csv", "C:\\Data\\Plan_Unit.csv", "C:\\Data\\Plan_System.csv"};
    f.files["/x/PLAN.CSV"] = mainFile(listed);
    f.files["/x/PLAN_NETWORK.CSV"] = lines(networkLines());
    f.files["/x/PLAN_UNIT.CSV"] = unitFile({unitRow(1, QStringLiteral("Capitals"))});
    f.files["/x/Plan_Unit.csv"] = unitFile({unitRow(1, QStringLiteral("Listed name"))});
    f.files["/x/plan_system.csv"] = lines({"t", "$System", "h", "1,Lower,10,-7,0,,2,2,-107"});
    const Read r = readSet(f, QStringLiteral("/x/PLAN.CSV"));
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    EXPECT_EQ(r.content.tables.units.count(), 20);
    EXPECT_EQ(r.content.tables.units[1].name.trimmed(), QStringLiteral("Capitals"));
    EXPECT_EQ(r.content.tables.systems[1].name.trimmed(), QStringLiteral("Lower"));
    const QStringList read = {"/x/PLAN_NETWORK.CSV", "/x/PLAN_UNIT.CSV", "/x/plan_system.csv"};
    EXPECT_EQ(r.result.filesRead, QStringList{"/x/PLAN.CSV"} + read);
    EXPECT_EQ(r.result.ownMembers, (std::array<QString, 4>{read[0], read[1], read[2], QString()}));
    ASSERT_EQ(r.result.readInPlaceOfListed.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.result.readInPlaceOfListed[std::size_t(k)].listed, listed[k]);
        EXPECT_EQ(r.result.readInPlaceOfListed[std::size_t(k)].read, read[k]);
    }
    EXPECT_EQ(r.result.ownFilesNotRead, QStringList{"/x/Plan_Unit.csv"});

    // The set's own name as spelled comes first; its other spellings are named as not read.
    f.files["/x/PLAN_Unit.csv"] = unitFile({unitRow(1, QStringLiteral("As named"))});
    const Read both = readSet(f, QStringLiteral("/x/PLAN.CSV"));
    ASSERT_EQ(both.result.outcome, LoadOutcome::Loaded) << qPrintable(both.result.error);
    EXPECT_EQ(both.content.tables.units[1].name.trimmed(), QStringLiteral("As named"));
    EXPECT_EQ(both.result.ownFilesNotRead, (QStringList{"/x/PLAN_UNIT.CSV", "/x/Plan_Unit.csv"}));

    f.files["/x/PLAN.CSV"] = mainFile(listed + QStringList{"C:\\Data\\Plan_NetData.csv"});
    const Read missing = readSet(f, QStringLiteral("/x/PLAN.CSV"));
    EXPECT_EQ(missing.result.outcome, LoadOutcome::Failed);
    EXPECT_EQ(missing.result.error,
              QStringLiteral("/x/PLAN.CSV: line 14: the listed file \"C:\\Data\\Plan_NetData.csv\" is missing (looked "
                             "for it there and beside the main file, in any letter case)"));
}

// Two unit files beside the main file that differ only in letter case, both
// spellings of the set's own name: the one the list names exactly is read,
// wherever the list says the set was saved (beside the main file, by a
// relative name, or in a folder the set has left), and the other is named as
// not read. A list that names neither exactly leaves the set's own name as
// spelled first.
TEST(TextSetReader, OfTwoCaseTwinsTheOneTheListNamesExactlyIsRead) {
    const struct {
        const char* what;
        QString main;
        QString listedUnit;
        QString read;
    } layouts[] = {
        {"listed beside, other than the own spelling", "/t/Net.csv", "/t/net_unit.csv", "/t/net_unit.csv"},
        {"listed beside, neither the own spelling", "/t/net.csv", "/t/net_unit.csv", "/t/net_unit.csv"},
        {"listed by a relative name", "/t/Net.csv", "net_unit.csv", "/t/net_unit.csv"},
        {"listed in a folder the set has left", "/t/Net.csv", "/old/net_unit.csv", "/t/net_unit.csv"},
        {"listed as the own spelling", "/t/Net.csv", "/t/Net_Unit.csv", "/t/Net_Unit.csv"},
        {"listed in another folder under a third spelling", "/t/Net.csv", "/old/NET_UNIT.CSV", "/t/Net_Unit.csv"},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.what);
        MemoryFiles f;
        const QString base = l.main.chopped(4);
        f.files[l.main] = mainFile({base + "_Network.csv", l.listedUnit});
        f.files[base + "_Network.csv"] = lines(networkLines());
        f.files["/t/Net_Unit.csv"] = unitFile({unitRow(1, QStringLiteral("/t/Net_Unit.csv"))});
        f.files["/t/net_unit.csv"] = unitFile({unitRow(1, QStringLiteral("/t/net_unit.csv"))});
        const Read r = readSet(f, l.main);
        ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
        EXPECT_EQ(r.content.tables.units[1].name.trimmed(), l.read);
        EXPECT_EQ(r.result.ownMembers[std::size_t(TextSetFile::Unit)], l.read);
        const QString other = l.read == QLatin1String("/t/net_unit.csv") ? QStringLiteral("/t/Net_Unit.csv")
                                                                         : QStringLiteral("/t/net_unit.csv");
        EXPECT_TRUE(r.result.ownFilesNotRead.contains(other)) << r.result.ownFilesNotRead.join(", ").toStdString();
        EXPECT_FALSE(r.result.ownFilesNotRead.contains(l.read));
    }
}

// Which names a set cannot be saved under: a line break anywhere in the path (CR, LF or
// both) or another control character; a name that only looks odd is fine.
TEST(TextSetNames, OnlyWhatTheListCannotCarryIsRefused) {
    for (const QString& fine : {QStringLiteral("/srv/plan.csv"), QStringLiteral("/srv/a b/\"q\", x; y %20.csv"),
                                QStringLiteral("/srv/tab\there.csv"), QStringLiteral("/srv/Z\u00FCrich \u6771\u4EAC.csv"),
                                QStringLiteral("/srv/\u00C3\u00A9.csv"), QStringLiteral("/srv/\U0001F4E1.csv")})
        EXPECT_EQ(TextSetNameProblem(fine), QString()) << fine.toStdString();
    const QString head = QStringLiteral(": the set cannot be saved under this name: its main file lists the set's files "
                                        "one to a line, by their full paths, and ");
    const QString todo = QStringLiteral(" Nothing was written. Save the network under a name and in a folder without "
                                        "such characters (File > Save As), or rename the folder.");
    const struct {
        QString path;
        QString shown;
        QString why;
    } refused[] = {
        {QStringLiteral("/srv/a\nb.csv"), QStringLiteral("/srv/a<LF>b.csv"),
         QStringLiteral("the path holds a line break (LF), which would split that list: the set would not open again.")},
        {QStringLiteral("/srv/a\rb.csv"), QStringLiteral("/srv/a<CR>b.csv"),
         QStringLiteral("the path holds a line break (CR), which would split that list: the set would not open again.")},
        {QStringLiteral("/srv/a\r\nb.csv"), QStringLiteral("/srv/a<CR><LF>b.csv"),
         QStringLiteral("the path holds a line break (CR and LF), which would split that list: the set would not "
                        "open again.")},
        {QStringLiteral("/srv/x\ny/plan.csv"), QStringLiteral("/srv/x<LF>y/plan.csv"),
         QStringLiteral("the path holds a line break (LF), which would split that list: the set would not open again.")},
        {QStringLiteral("/srv/a\x01" "b.csv"), QStringLiteral("/srv/a<U+0001>b.csv"),
         QStringLiteral("the path holds the control character U+0001, which would make that list unreadable: the set "
                        "would not open again.")},
        {QStringLiteral("/srv/a") + QChar(0xD800) + QStringLiteral("b.csv"),
         QStringLiteral("/srv/a") + QChar(0xD800) + QStringLiteral("b.csv"),
         QStringLiteral("the path holds characters that the list does not give back as written (such as a lone "
                        "half of a UTF-16 pair): the set would not open again.")},
    };
    for (const auto& c : refused) EXPECT_EQ(TextSetNameProblem(c.path), c.shown + head + c.why + todo) << c.shown.toStdString();
}

struct SheetCase {
    const char* name;
    QByteArray units;
    std::vector<std::pair<int, const char*>> names;   // unit, name read
    const char* skipped;    // a piece of the one skipped-row note, or ""
    const char* unplaced;   // a piece of the one unplaced-unit note, or ""
};

class SpreadsheetSets : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SpreadsheetSets, LoadWhatTheyCanAndNameEveryRowLeft) {
    const SheetCase& c = GetParam();
    const Read r = readSet(spreadsheetSet(c.units));
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    for (const auto& [unit, name] : c.names)
        EXPECT_EQ(r.content.tables.units[unit].name.trimmed(), QString::fromUtf8(name)) << "unit " << unit;
    const auto expectNote = [](const QStringList& notes, const char* piece) {
        if (*piece == '\0') {
            EXPECT_TRUE(notes.isEmpty()) << qPrintable(notes.join(QLatin1Char('|')));
            return;
        }
        ASSERT_EQ(notes.size(), 1) << qPrintable(notes.join(QLatin1Char('|')));
        EXPECT_TRUE(notes[0].contains(QString::fromUtf8(piece))) << qPrintable(notes[0]);
    };
    expectNote(r.result.skippedRows, c.skipped);
    expectNote(r.result.unplacedUnits, c.unplaced);
}

const QString kMontreal = QString::fromUtf8("Montr\xC3\xA9" "al");

INSTANTIATE_TEST_SUITE_P(
    Sheets, SpreadsheetSets,
    ::testing::Values(
        SheetCase{"CrLf", unitFile({unitRow(1, kMontreal), unitRow(2, "Two")}), {{1, "Montr\xC3\xA9" "al"}, {2, "Two"}}, "", ""},
        SheetCase{"Lf", unitFile({unitRow(1, "One"), unitRow(2, "Two")}, "\n"), {{1, "One"}, {2, "Two"}}, "", ""},
        SheetCase{"Utf8", unitFile({unitRow(1, kMontreal)}, "\n", Encoding::Utf8), {{1, "Montr\xC3\xA9" "al"}}, "", ""},
        SheetCase{"Utf8WithMark", unitFile({unitRow(1, kMontreal)}, "\r\n", Encoding::Utf8Bom),
                  {{1, "Montr\xC3\xA9" "al"}}, "", ""},
        SheetCase{"MultiLineDescription",
                  unitFile({unitRow(1, "One", "46.5", "first line\nsecond line"), unitRow(2, "Two")}, "\r\n"),
                  {{1, "One"}, {2, "Two"}}, "", ""},
        SheetCase{"UnbalancedQuote",
                  unitFile({unitRow(1, "One"), "2,\"Bad name,1,46.5,7,500,1,FFFFFF,0,0,,0", unitRow(3, "Three")}),
                  {{1, "One"}, {3, "Three"}}, "/set/n_Unit.csv: line 4: a quote is opened and never closed", ""},
        SheetCase{"ShortRow", unitFile({unitRow(1, "One"), "2,\"Short\",1", unitRow(3, "Three")}),
                  {{1, "One"}, {3, "Three"}}, "/set/n_Unit.csv: line 4: unit 2 has 3 cells, the table needs 12", ""},
        SheetCase{"TrailingEmptyRowsAreNoFault", unitFile({unitRow(1, "One"), ",,,,,,,,,,,", ""}), {{1, "One"}}, "", ""},
        SheetCase{"BinaryUnitFile", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 21), {},
                  "/set/n_Unit.csv: line 2: it holds binary bytes, not text; the rest of the file was skipped", ""},
        SheetCase{"UnitOffTheEarth", unitFile({unitRow(1, "Pasted", "-122.4"), unitRow(2, "Two")}), {{1, "Pasted"}, {2, "Two"}},
                  "", "/set/n_Unit.csv: line 3: unit 1 \"Pasted\": latitude -122.4 lies outside -90..90 degrees"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder or file name holding "%" and a digit (a web download's "%2C")
// is named as it is in every note and refusal of a set, never with the
// row number or the fault put in its place.
TEST(SpreadsheetSets, PathsWithPercentAndDigitAreNamedAsTheyAre) {
    const auto moved = [](const MemoryFiles& from, const QString& folder) {
        MemoryFiles to;
        for (const auto& [path, bytes] : from.files) {
            QByteArray b = bytes;
            b.replace("/set/", folder.toLatin1());
            to.files[QString(path).replace(QStringLiteral("/set/"), folder)] = b;
        }
        return to;
    };
    for (const QString folder : {QStringLiteral("/Club%2C2024/"), QStringLiteral("/club%3A%1/")}) {
        SCOPED_TRACE(folder.toStdString());
        const Read skipped =
            readSet(moved(spreadsheetSet(unitFile({unitRow(1, "One"), "2,\"Short\",1", unitRow(3, "%2C")})), folder),
                    folder + QStringLiteral("n.csv"));
        ASSERT_EQ(skipped.result.outcome, LoadOutcome::Loaded) << qPrintable(skipped.result.error);
        ASSERT_EQ(skipped.result.skippedRows.size(), 1);
        EXPECT_EQ(skipped.result.skippedRows[0],
                  folder + QStringLiteral("n_Unit.csv: line 4: unit 2 has 3 cells, the table needs 12; the row was "
                                          "skipped"));
        EXPECT_EQ(skipped.content.tables.units[3].name.trimmed(), QStringLiteral("%2C"));

        MemoryFiles broken = moved(smallSet({}), folder);
        broken.files[folder + QStringLiteral("n.csv")] = lines({"\"Velatra\"", "\"$Version\"", "\"%2C\""});
        const Read badVersion = readSet(broken, folder + QStringLiteral("n.csv"));
        ASSERT_NE(badVersion.result.outcome, LoadOutcome::Loaded);
        EXPECT_EQ(badVersion.result.error,
                  folder + QStringLiteral("n.csv: line 3: format \"%2C\" is not 4000, the format this program reads"));
    }
}

// Position and elevation cells a spreadsheet left empty or filled with its
// error values. A position that is not there leaves the unit unplaced, never
// on the equator; an elevation that is not there unsets only the elevation,
// which is then the ground's where the map has data. Each cell is named.
TEST(SpreadsheetSets, UnusablePositionAndElevationCellsAreNamed) {
    const networktest::GroundMap map;
    const struct {
        const char* name;
        const char* cells;   // latitude, longitude, elevation
        float lat_deg, lon_deg, elevation_m;
        const char* note;    // the one note on the row, from its column on; "" for none
    } cases[] = {
        {"Good", "46.5,7.5,500", 46.5f, 7.5f, 500, ""},
        {"EmptyLatitude", ",7.5,500", 0, 0, 0, "column 4 \"Latitude\": the cell is empty; the unit was left unplaced"},
        {"EmptyLongitude", "46.5, ,500", 0, 0, 0, "column 5 \"Longitude\": the cell is empty; the unit was left unplaced"},
        {"ErrorLatitude", "#VALUE!,7.5,500", 0, 0, 0,
         "column 4 \"Latitude\": \"#VALUE!\" is not a number; the unit was left unplaced"},
        {"ErrorElevationOnTheMap", "46.5,7.5,#VALUE!", 46.5f, 7.5f, networktest::GroundMap::kGround_m,
         "column 6 \"Elevation\": \"#VALUE!\" is not a number; the unit takes the ground elevation there, 677.0 m"},
        {"EmptyElevationOnTheMap", "46.5,7.5,", 46.5f, 7.5f, networktest::GroundMap::kGround_m,
         "column 6 \"Elevation\": the cell is empty; the unit takes the ground elevation there, 677.0 m"},
        {"ElevationNoUnitHas", "46.5,7.5,99999", 46.5f, 7.5f, networktest::GroundMap::kGround_m,
         "column 6 \"Elevation\": 99999 m lies outside -500..9000 m; the unit takes the ground elevation there"},
        {"ErrorElevationOffTheMap", "45,7,#N/A", 45, 7, 0,
         "column 6 \"Elevation\": \"#N/A\" is not a number; the unit keeps 0 m: no map holds ground there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles files = spreadsheetSet(
            unitFile({QStringLiteral("1,\"One\",1,%1,1,FFFFFF,0,0,\"\",0").arg(QLatin1String(c.cells))}));
        TextSetSource source = files.source();
        Read r;
        ReDimNetwork(r.content.tables, 2, 12, 4);
        r.result = ReadTextNetworkSet(QStringLiteral("/set/n.csv"), source, r.content);
        ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
        // The ground is the map's, looked up once the set's map is open.
        const QStringList notes =
            r.result.changedValues + ResolveUnitGround(r.content.tables, r.result.groundWanted, GroundElevationAt);
        const UnitRecord& u = r.content.tables.units[1];
        EXPECT_FLOAT_EQ(u.latitude_deg, c.lat_deg);
        EXPECT_FLOAT_EQ(u.longitude_deg, c.lon_deg);
        EXPECT_FLOAT_EQ(u.elevation_m, c.elevation_m);
        if (*c.note == '\0') {
            EXPECT_TRUE(notes.isEmpty()) << qPrintable(notes.join('|'));
        } else {
            ASSERT_EQ(notes.size(), 1) << qPrintable(notes.join('|'));
            EXPECT_TRUE(notes[0].startsWith("/set/n_Unit.csv: line 3: " + QLatin1String(c.note))) << qPrintable(notes[0]);
        }
        EXPECT_TRUE(r.result.unplacedUnits.isEmpty());
    }
}

// A note is read by the user: its numbers wear the language's decimal mark.
TEST(SpreadsheetSets, ANoteShowsTheGroundElevationInTheUsersLanguage) {
    const networktest::GroundMap map;
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MemoryFiles files = spreadsheetSet(unitFile({QStringLiteral("1,\"One\",1,46.5,7.5,,1,FFFFFF,0,0,\"\",0")}));
    Read r;
    ReDimNetwork(r.content.tables, 2, 12, 4);
    r.result = ReadTextNetworkSet(QStringLiteral("/set/n.csv"), files.source(), r.content);
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    // The ground is the map's, looked up once the set's map is open.
    const QStringList notes = ResolveUnitGround(r.content.tables, r.result.groundWanted, GroundElevationAt);
    QLocale::setDefault(saved);
    ASSERT_EQ(notes.size(), 1) << qPrintable(notes.join('|'));
    EXPECT_TRUE(notes[0].endsWith(QStringLiteral("the ground elevation there, 677,0 m"))) << qPrintable(notes[0]);
}

TEST(SpreadsheetSets, AMultiLineDescriptionIsOneCellWithItsLineBreak) {
    const Read r = readSet(spreadsheetSet(unitFile({unitRow(1, "One", "46.5", "first line\nsecond line")})));
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    EXPECT_EQ(r.content.tables.unitExtras[1].description, QStringLiteral("first line\r\nsecond line"));
}

TEST(SpreadsheetSets, ACp1252SetIsReadAsBefore) {
    QByteArray units = unitFile({unitRow(1, QStringLiteral("Montr\u00E9al"))});
    ASSERT_TRUE(units.contains("Montr\xE9" "al"));   // one byte, not UTF-8
    const Read r = readSet(spreadsheetSet(units));
    ASSERT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    EXPECT_EQ(r.content.tables.units[1].name.trimmed(), QStringLiteral("Montr\u00E9al"));
}

TEST(SpreadsheetSets, AByteOrderMarkBeforeVersionIsNoFault) {
    MemoryFiles f = smallSet({});
    f.files["/set/n.csv"] = "\xEF\xBB\xBF" + lines({"$Version", "4000", ",", "$Include", "/set/n_Network.csv"});
    const Read r = readSet(f);
    EXPECT_EQ(r.result.outcome, LoadOutcome::Loaded) << qPrintable(r.result.error);
    EXPECT_EQ(r.content.tables.units.count(), 20);
}

// ---------------------------------------------------------------- on disk

class TextSetOnDisk : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        ConnectTextNetworkFiles([this] { return separatorAnswer; });
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        FreshNetwork::TearDown();
    }
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Every field the set holds, names with separators and quotes, a
    // two-line description, aimed and fixed antennas.
    static void makeRichNetwork() {
        ReDimNetwork(3, 12, 4);
        NetworkState& s = state();
        s.style = {{0x2D, 0x35, 0x80}, 2};
        s.coverage.AntennaAzimuth = 12.5f;
        s.coverage.Area = 3;
        s.coverage.ColorArea = 0x00FF80;
        s.coverage.Contour = -1;
        s.coverage.ColorContour = 0x102030;
        s.coverage.DMin = 0.25f;
        s.coverage.DMax = 75;
        s.coverage.AztMin = 10, s.coverage.AztMax = 350.5f, s.coverage.AztInc = 0.5f;
        s.coverage.ThresholdMode = 2;
        s.coverage.VisualColor = 0xABCDEF;
        s.coverage.SensorH = 1.75f, s.coverage.TargetH = 30;
        NetRecord& n2 = s.nets[2];
        n2.name.set(QStringLiteral("Fire; \"north\", ops"));
        n2.minFrequency_MHz = 144.5f, n2.maxFrequency_MHz = 146.025f;
        n2.polarization = 0, n2.permittivity = 4.5f, n2.conductivity_Spm = 0.0001f;
        n2.refractivity_N = 280, n2.climate = 7, n2.statisticsMode = 202;
        n2.timePercent = 90, n2.locationPercent = 95.5f, n2.situationPercent = 99;
        n2.maxRebroadcasts = 3, n2.topology = kTopologyVisible + kClusterNet;
        s.nets[3].topology = kStarNet;   // hidden
        s.additionalLossPercent[2] = 12.345678901234;
        UnitRecord& u1 = s.units[1];
        u1.name.set(QStringLiteral("Summit \"A\", west"));
        u1.latitude_deg = 45.123456f, u1.longitude_deg = -73.654321f, u1.elevation_m = 812.5f;
        u1.labelStyle = 0x83, u1.locked = kUnitLocked, u1.foreColor = 0x00FFFF, u1.backColor = 0x800000;
        s.unitExtras[1].description = QStringLiteral("first line\r\nsecond; line");
        s.units[2].latitude_deg = 46, s.units[2].longitude_deg = 7.5f;
        s.units[2].flags = 0;   // disabled, icon 1
        s.units[5].name.set(QStringLiteral("Not placed yet"));   // at 0, 0 but named
        s.units[6].latitude_deg = -33.9f, s.units[6].longitude_deg = 18.4f;
        s.unitExtras[6].iconByte = 255;   // no icon
        SystemRecord& s2 = s.systems[2];
        s2.name.set(QStringLiteral("UHF, \"mobile\""));
        s2.txPower_W = 0.5f, s2.rxThreshold_dBm = -113.5f, s2.lineLoss_dB = 1.25f;
        s2.antennaGain_dBi = 2.15f, s2.antennaHeight_m = 12;
        s.systemExtras[2] = {QStringLiteral("Yagi,6 el.ANT"), 0.05f};
        auto member = [&s](int n, int u, int role, int system) {
            s.membership(n, u) = std::uint8_t(kMemberBit | role);
            s.systemNumber(n, u) = std::int16_t(system);
        };
        member(2, 1, 0, 2);
        member(2, 2, 1, 1);
        member(2, 6, 2, 2);
        member(3, 2, 1, 3);
        s.antennaHeight_m(2, 1) = 25.5f;                  // override
        s.antennaAzimuth(2, 1) = kAimedAtUnit + 6;        // aimed
        s.antennaAzimuth(2, 2) = 0;                       // due north, tilted
        s.antennaElevation(2, 2) = -35;
        s.antennaAzimuth(2, 6) = 3150;   // 315 degrees
        s.antennaElevation(2, 6) = 15;
        s.antennaAzimuth(3, 2) = 1234;
        CurrentMapFile() = QStringLiteral("Valley Map.map");
    }

    static QByteArray binaryImage() {
        NetworkFileSettings settings;
        settings.coverage = state().coverage;
        settings.style = state().style;
        settings.mapFile = CurrentMapFile();
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(EncodeNetworkFile(state(), settings, bytes, error)) << qPrintable(error);
        return bytes;
    }

    // The rows of a set's file as Python's csv module reads them.
    static QJsonArray pythonRows(const QString& path, const QString& delimiter) {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) return {};
        QByteArray out;
        const int code = testsupport::RunProgram(
            python,
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
             path, delimiter},
            &out);
        EXPECT_EQ(code, 0) << out.constData();
        return QJsonDocument::fromJson(out).array();
    }

    QTemporaryDir dir;
    QString separatorAnswer = QStringLiteral(";");
};

QStringList strings(const QJsonArray& row) {
    QStringList out;
    for (const QJsonValue v : row) out << v.toString();
    return out;
}

double commaNumber(const QJsonValue& cell) { return cell.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

TEST_F(TextSetOnDisk, RichNetworkUnderADecimalCommaLocaleReadsBackWholeAndInPython) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    makeRichNetwork();
    const QByteArray before = binaryImage();
    const NetworkTables original = state();
    const QString path = file(QStringLiteral("Rich.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(';'), error)) << qPrintable(error);

    REQUIRE_TOOL(QStringLiteral("python3"));
    const QJsonArray systems = pythonRows(file(QStringLiteral("Rich_System.csv")), QStringLiteral(";"));
    ASSERT_EQ(systems.size(), 3 + 4);
    const QJsonArray s2 = systems[4].toArray();
    EXPECT_EQ(s2[1].toString(), QStringLiteral("UHF, \"mobile\""));
    EXPECT_EQ(s2[2].toString(), QStringLiteral("0,5"));   // the user's decimal comma
    EXPECT_DOUBLE_EQ(commaNumber(s2[3]), 1.25);
    EXPECT_DOUBLE_EQ(commaNumber(s2[4]), 0.05);
    EXPECT_EQ(s2[5].toString(), QStringLiteral("Yagi,6 el.ANT"));
    EXPECT_DOUBLE_EQ(commaNumber(s2[8]), -113.5);
    EXPECT_EQ(systems[3].toArray()[5].toString(), QStringLiteral("omni.ant"));

    const QJsonArray units = pythonRows(file(QStringLiteral("Rich_Unit.csv")), QStringLiteral(";"));
    // Title, tag, header; units 1, 2, 5 (named though not placed) and 6.
    ASSERT_EQ(units.size(), 3 + 4);
    const QJsonArray u1 = units[3].toArray();
    EXPECT_EQ(u1[1].toString(), QStringLiteral("Summit \"A\", west"));
    EXPECT_FLOAT_EQ(float(commaNumber(u1[3])), 45.123456f);
    EXPECT_FLOAT_EQ(float(commaNumber(u1[4])), -73.654321f);
    EXPECT_EQ(u1[7].toString(), QStringLiteral("FFFF"));
    EXPECT_EQ(u1[10].toString(), QStringLiteral("first line\\nsecond; line"));
    EXPECT_EQ(units[5].toArray()[0].toString(), QStringLiteral("5"));

    const QJsonArray nets = pythonRows(file(QStringLiteral("Rich_Network.csv")), QStringLiteral(";"));
    const QJsonArray n2 = nets[12].toArray();
    EXPECT_EQ(n2[1].toString(), QStringLiteral("Fire; \"north\", ops"));
    EXPECT_EQ(n2[2].toString(), QStringLiteral("1"));
    EXPECT_EQ(n2[14].toString(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(commaNumber(n2[16]), 12.345678901234);
    EXPECT_EQ(strings(nets[3].toArray()), (QStringList{"2", "2D", "35", "80"}));

    const QJsonArray grids = pythonRows(file(QStringLiteral("Rich_NetData.csv")), QStringLiteral(";"));
    // Azimuths: header, then net 2 (units 1, 2, 6) and net 3.
    const QJsonArray azimuths = grids[1 + 3 * 4 + 2].toArray();
    EXPECT_EQ(strings(azimuths), (QStringList{"2", "U6", "0", "315"}));
    EXPECT_EQ(strings(grids[1 + 4 * 4 + 2].toArray()), (QStringList{"2", "U6", "-3,5", "1,5"}));
    EXPECT_EQ(strings(grids[2].toArray()), (QStringList{"Net/Unit", "1", "2", "6"}));

    // Opened again over another network, it is the original.
    ReDimNetwork(1, 10, 10);
    state().coverage = CoverageSettings{};
    state().style = NetworkStyle{};
    CurrentMapFile().clear();
    MessageCapture messages;
    const TextNetworkRead read = LoadTextNetworkSet(path);
    ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << (messages.messages().empty() ? "" : qPrintable(messages.messages()[0].text));
    EXPECT_TRUE(static_cast<const NetworkTables&>(state()) == original);
    EXPECT_EQ(binaryImage(), before);
}

// Under a language whose decimal mark is neither "." nor "," (Arabic,
// Persian) the set is written with "." and opens again whole: with the
// language's own mark every number cell was refused on reading.
TEST_F(TextSetOnDisk, RichNetworkUnderArabicAndPersianReadsBackWhole) {
    for (const QLocale& language : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran)}) {
        QLocale::setDefault(language);
        makeRichNetwork();
        const QByteArray before = binaryImage();
        const NetworkTables original = state();
        const QString path = file(QStringLiteral("Rich.csv"));
        QString error;
        ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
        QFile units(file(QStringLiteral("Rich_Unit.csv")));
        ASSERT_TRUE(units.open(QIODevice::ReadOnly));
        const QString unitText = QString::fromUtf8(units.readAll());
        EXPECT_FALSE(unitText.contains(QChar(0x066B))) << language.name().toStdString();
        EXPECT_TRUE(unitText.contains(QStringLiteral("45.12345"))) << language.name().toStdString();
        ReDimNetwork(1, 10, 10);
        state().coverage = CoverageSettings{};
        state().style = NetworkStyle{};
        CurrentMapFile().clear();
        MessageCapture messages;
        const TextNetworkRead read = LoadTextNetworkSet(path);
        ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << language.name().toStdString();
        EXPECT_TRUE(messages.messages().empty())
            << language.name().toStdString() << ": " << qPrintable(messages.messages()[0].text);
        EXPECT_TRUE(static_cast<const NetworkTables&>(state()) == original) << language.name().toStdString();
        EXPECT_EQ(binaryImage(), before);
    }
}

// A map of 160 by 100 cells round 46.5 N 7.5 E, 10 km high, whose ground is
// base_m + column: it holds ground (as a map read or extracted).
void makeGroundMap(float base_m) {
    terrain::MapState& map = terrain::state();
    map.SRTMuse = 0;
    ASSERT_TRUE(terrain::ReallocateMapGrids(160, 100));
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 160; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = static_cast<std::int16_t>(base_m + c);
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lon = 7.5f;
    map.mapHeader.lat = 46.5f;
    map.mapHeader.size = 10;
    terrain::ComputeMapCorners(map.mapHeader);
}

// A set whose Elevation cells a spreadsheet emptied or filled with errors:
// those units stand on the ground of the set's own map (the map its main
// file names), looked up after that map is opened, whatever map was in
// memory before (none, the blank one of File > New networks, another
// network's). Off that map, or for a set that names no map, the unit keeps
// 0 m and the one message after opening says so.
TEST_F(TextSetOnDisk, BadElevationCellsTakeTheGroundOfTheSetsOwnMap) {
    // The set's own map, written by the program's map writer.
    makeGroundMap(300);
    const QString mapPath = file(QStringLiteral("Own.map"));
    ASSERT_TRUE(terrain::SaveMapFile(mapPath));
    const struct {
        const char* name;
        float lat_deg, lon_deg, written_m;
        const char* cell;   // what the spreadsheet left in the Elevation cell
    } units[] = {
        {"West", 46.49f, 7.46f, 111, "#VALUE!"},
        {"East", 46.51f, 7.54f, 222, ""},
        {"Kept", 46.5f, 7.5f, 123, nullptr},   // a good cell stays as written
        {"High", 46.5f, 7.52f, 444, "99999"},
        {"Far", 45.0f, 7.0f, 555, "#N/A"},     // off the set's map
    };
    ReDimNetwork(1, int(std::size(units)), 1);
    std::vector<std::optional<float>> ground;
    for (std::size_t i = 0; i < std::size(units); ++i) {
        UnitRecord& u = state().units[int(i) + 1];
        u.name.set(QLatin1String(units[i].name));
        u.latitude_deg = units[i].lat_deg;
        u.longitude_deg = units[i].lon_deg;
        u.elevation_m = units[i].written_m;
        ground.push_back(GroundElevationAt(u.longitude_deg, u.latitude_deg));
    }
    ASSERT_TRUE(ground[0] && ground[1] && ground[3]);
    EXPECT_FALSE(ground[4]);
    EXPECT_NE(*ground[0], *ground[1]);   // each unit its own ground, not one value for all

    // Two sets: one names its map, the other none.
    const auto writeSet = [&](const QString& name, const QString& mapFile) {
        CurrentMapFile() = mapFile;
        const QString path = file(name + QStringLiteral(".csv"));
        QString error;
        EXPECT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
        const QString unitPath = file(name + QStringLiteral("_Unit.csv"));
        QByteArray bytes = testsupport::ReadFile(unitPath);
        for (const auto& u : units) {
            if (!u.cell) continue;
            const QByteArray written = ",\"" + QByteArray::number(int(u.written_m)) + "\",";
            EXPECT_TRUE(bytes.contains(written)) << u.name;
            bytes.replace(written, ",\"" + QByteArray(u.cell) + "\",");
        }
        testsupport::WriteFile(unitPath, bytes);
        return path;
    };
    const QString withMap = writeSet(QStringLiteral("Own"), mapPath);
    const QString withoutMap = writeSet(QStringLiteral("NoMap"), QString());
    // Sets naming a map that is not there, or that is no map at all.
    const QString goneMapPath = file(QStringLiteral("Gone.map"));
    const QString withGoneMap = writeSet(QStringLiteral("GoneMap"), goneMapPath);
    const QString brokenMapPath = file(QStringLiteral("Broken.map"));
    testsupport::WriteFile(brokenMapPath, QByteArray("this is not a map"));
    const QString withBrokenMap = writeSet(QStringLiteral("BrokenMap"), brokenMapPath);

    enum class SetMap { Own, None, Gone, Broken };
    const struct {
        const char* name;
        std::function<void()> before;   // the program as the set finds it
        SetMap map;
    } scenarios[] = {
        {"FreshStart", [] { NewNetwork(false); }, SetMap::Own},
        {"AfterNewNetworks", [] { makeGroundMap(40); NewNetwork(true); }, SetMap::Own},
        {"AnotherMapInMemory", [] { makeGroundMap(1500); }, SetMap::Own},
        {"SetNamesNoMapOverAMap", [] { makeGroundMap(1500); }, SetMap::None},
        {"SetNamesNoMapOnAFreshStart", [] { NewNetwork(false); }, SetMap::None},
        {"SetsMapIsMissing", [] { makeGroundMap(1500); }, SetMap::Gone},
        {"SetsMapIsUnreadable", [] { NewNetwork(false); }, SetMap::Broken},
    };
    for (const auto& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        FreshNetwork::reset();
        sc.before();
        ConnectTextNetworkFiles([this] { return separatorAnswer; });
        MessageCapture messages;
        const bool setNamesMap = sc.map == SetMap::Own;
        LoadNetwork(sc.map == SetMap::Own    ? withMap
                    : sc.map == SetMap::None ? withoutMap
                    : sc.map == SetMap::Gone ? withGoneMap
                                             : withBrokenMap);
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString text = messages.messages()[0].text;
        // Without a map every unit keeps 0 m for one reason, said once: the
        // map that did not open is named there, and only there.
        const int waiting = int(std::count_if(std::begin(units), std::end(units), [](const auto& u) { return u.cell; }));
        if (!setNamesMap) {
            const QString why = sc.map == SetMap::None ? QStringLiteral("The set names no map")
                                                       : QStringLiteral("The set's map was not opened (");
            EXPECT_EQ(text.count(why), 1) << qPrintable(text);
            EXPECT_TRUE(text.contains(QStringLiteral("no map holds ground for the %1 units below, which keep 0 m")
                                          .arg(waiting)))
                << qPrintable(text);
            if (sc.map != SetMap::None) {
                const QString named = sc.map == SetMap::Gone ? goneMapPath : brokenMapPath;
                EXPECT_EQ(text.count(QFileInfo(named).fileName()), 1) << qPrintable(text);
            }
            if (sc.map == SetMap::Gone)
                EXPECT_TRUE(text.contains(QStringLiteral("the file does not exist"))) << qPrintable(text);
            EXPECT_FALSE(text.contains(QStringLiteral("no map holds ground there"))) << qPrintable(text);
        }
        for (std::size_t i = 0; i < std::size(units); ++i) {
            const UnitRecord& u = state().units[int(i) + 1];
            SCOPED_TRACE(units[i].name);
            EXPECT_FLOAT_EQ(u.latitude_deg, units[i].lat_deg);
            if (!units[i].cell) {
                EXPECT_FLOAT_EQ(u.elevation_m, units[i].written_m);
                continue;
            }
            const bool takes = setNamesMap && ground[i].has_value();
            EXPECT_FLOAT_EQ(u.elevation_m, takes ? *ground[i] : 0.0f);
            const QString said =
                takes          ? QStringLiteral("; the unit takes the ground elevation there, %1 m").arg(double(*ground[i]), 0, 'f', 1)
                : setNamesMap  ? QStringLiteral("; the unit keeps 0 m: no map holds ground there")
                               : QStringLiteral("; the unit keeps 0 m");
            // The line of this unit: after the title, the tag and the header.
            const QString line = QStringLiteral("_Unit.csv: line %1: column 6 \"Elevation\": ").arg(i + 4);
            const qsizetype at = text.indexOf(line);
            ASSERT_GE(at, 0) << qPrintable(text);
            const QString rest = text.mid(at, text.indexOf(QLatin1Char('\r'), at) - at);
            EXPECT_TRUE(rest.endsWith(said)) << qPrintable(rest);
        }
    }
}

// A unit unticked from a net keeps its role, system, antenna height and
// direction there, to have them back when it is ticked again: the set
// carries them ("n" cells) through .net -> .csv -> .net.
TEST_F(TextSetOnDisk, WhatANonMemberKeepsSurvivesTheRoundTrip) {
    makeRichNetwork();
    NetworkState& s = state();
    s.nets[3].topology = kTopologyVisible + kStarNet;
    // Unit 6: a Slave of net 3 on the directional system 2, aimed at unit 1,
    // unticked.
    ChooseMemberRole(s, 3, 6, 1, false);
    s.systemNumber(3, 6) = 2;
    s.antennaHeight_m(3, 6) = 7.5f;
    s.antennaAzimuth(3, 6) = kAimedAtUnit + 1;
    s.antennaElevation(3, 6) = 25;
    ApplyMemberTick(s, 3, 6, false, 2);
    ASSERT_EQ(s.membership(3, 6), 1);
    // Unit 4, a member of no net at all, keeps a fixed direction in net 2.
    s.membership(2, 4) = 1;
    s.systemNumber(2, 4) = 3;
    s.antennaAzimuth(2, 4) = 900;
    s.antennaElevation(2, 4) = -12;
    const QByteArray before = binaryImage();
    const NetworkTables original = state();
    const QString path = file(QStringLiteral("Kept.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);

    ReDimNetwork(1, 10, 10);
    MessageCapture messages;
    ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(static_cast<const NetworkTables&>(state()) == original);
    EXPECT_EQ(binaryImage(), before);
    // Ticked again after the trip, unit 6 is the Slave it was.
    ApplyMemberTick(state(), 3, 6, true, 2);
    EXPECT_EQ(state().membership(3, 6), kMemberBit | 1);
    EXPECT_EQ(state().systemNumber(3, 6), 2);
    EXPECT_EQ(state().antennaHeight_m(3, 6), 7.5f);
    EXPECT_EQ(state().antennaAzimuth(3, 6), kAimedAtUnit + 1);
    EXPECT_EQ(state().antennaElevation(3, 6), 25);

    // A reader that knows nothing of "n" cells reads them as the number 0,
    // which leaves a non-member as the tables were reset: the cells are in
    // the places of the empty cells of non-members.
    const QByteArray netData = testsupport::ReadFile(file(QStringLiteral("Kept_NetData.csv")));
    EXPECT_TRUE(netData.contains("\"nU1\"")) << netData.constData();
    EXPECT_TRUE(netData.contains("\"n2\"")) << netData.constData();
}

// A member's cell that is no number is named, whatever letter it begins
// with: "NaN", "nonsense" and "nU7" ("n" marks what a non-member keeps) as
// "abc" is, each in the height and in the azimuth grid, and the value stays
// unset (no own height, a fixed azimuth of 0).
TEST_F(TextSetOnDisk, EveryMemberCellThatIsNoNumberIsNamed) {
    ReDimNetwork(1, 4, 1);
    NetworkState& s = state();
    for (int u = 1; u <= 4; ++u) {
        s.membership(1, u) = kMemberBit;
        s.systemNumber(1, u) = 1;
    }
    const QString path = file(QStringLiteral("Cells.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    const QString dataPath = TextSetFilePath(path, TextSetFile::NetData);
    QList<QByteArray> lines = testsupport::ReadFile(dataPath).split('\n');
    const QList<QByteArray> cells = {"NaN", "nonsense", "nU7", "abc"};
    for (const char* grid : {"$NetAntHeight", "$NetAntAzt"}) {
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.contains(grid); });
        ASSERT_NE(at, lines.end()) << grid;
        // The keyword, the header of units, then the row of net 1.
        QByteArray& row = *(at + 2);
        row = "\"1\"";
        for (const QByteArray& cell : cells) row += ",\"" + cell + "\"";
        row += "\r";
    }
    testsupport::WriteFile(dataPath, lines.join('\n'));

    ReDimNetwork(1, 1, 1);
    MessageCapture messages;
    const TextNetworkRead read = LoadTextNetworkSet(path);
    ASSERT_EQ(read.outcome, LoadOutcome::Loaded);
    // The message after opening, once the set's map is open (it has none).
    ASSERT_TRUE(read.afterMap);
    const QString said = read.afterMap(QString());
    for (int grid = 0; grid < 2; ++grid)
        for (int u = 1; u <= 4; ++u) {
            const QString what = grid == 0 ? QStringLiteral("antenna height") : QStringLiteral("antenna azimuth");
            const QString note = QStringLiteral("\"unit %1 %2\": \"%3\" is not a number; the value was left unset")
                                     .arg(QString::number(u), what, QString::fromLatin1(cells[u - 1]));
            EXPECT_TRUE(said.contains(note)) << note.toStdString() << "\n" << said.toStdString();
        }
    for (int u = 1; u <= 4; ++u) {
        EXPECT_EQ(state().antennaHeight_m(1, u), 0.0f) << u;
        EXPECT_EQ(state().antennaAzimuth(1, u), 0) << u;
        EXPECT_EQ(state().membership(1, u), kMemberBit) << u;
    }
}

// A set keeps the values of a net without members and of units outside it
// as written, out of range or not, and says nothing. Ticked into the net,
// the units bring those values into use: OK of the networks window names
// each one and reads it as its default; what still nobody uses is kept.
TEST_F(TextSetOnDisk, ValuesOfUnusedRecordsAreKeptUntilTheyComeIntoUse) {
    makeRichNetwork();
    NetworkState& s = state();
    NetRecord& spare = s.nets[1];   // no members in the rich network
    spare.name.set(QStringLiteral("Spare"));
    spare.refractivity_N = 600;
    spare.statisticsMode = 99;
    spare.topology = 99;   // the set holds a kind and a visible flag: -1 has no cells
    const struct {
        int unit;
        std::uint8_t role;
        std::int16_t system;
        std::int16_t azimuth;
        const char* named;   // the note once the unit is ticked in; nullptr: none
    } rows[] = {
        {3, 0, 1, -10, "antenna azimuth -10 (tenths of a degree) lies outside 0..3599; read as 0"},
        {4, 0, 1, 3600, "antenna azimuth 3600 (tenths of a degree) lies outside 0..3599; read as 0"},
        {5, 0, 1, kAimedAtUnit, "antenna aimed at unit 0, which is none of the 12 units; read as azimuth 0"},
        {7, 0, 1, kAimedAtUnit + 99, "antenna aimed at unit 99, which is none of the 12 units; read as azimuth 0"},
        {8, 0, 1, 9995, "antenna azimuth 9995 (tenths of a degree) lies outside 0..3599; read as 0"},
        {9, 3, 1, 0, "role 3 is none of 0..2; read as 0"},
        {10, 0, 32767, 0, "system 32767 is beyond the 4 systems; the unit has no system there"},
        {11, 0, 1, kAimedAtUnit + 12, nullptr},   // aimed at the last unit: fine
    };
    for (const auto& r : rows) {
        s.membership(1, r.unit) = r.role;
        s.systemNumber(1, r.unit) = r.system;
        s.antennaAzimuth(1, r.unit) = r.azimuth;
    }
    const NetworkTables original = state();
    const QString path = file(QStringLiteral("Spare.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    ReDimNetwork(1, 10, 10);
    {
        MessageCapture messages;
        ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
        EXPECT_TRUE(messages.messages().empty()) << messages.messages()[0].text.toStdString();
    }
    ASSERT_TRUE(static_cast<const NetworkTables&>(state()) == original);

    // Ticked in keeping what they had (the window's tick would also put an
    // unknown role back to 0 on its own).
    for (const auto& r : rows)
        if (r.unit != 10) state().membership(1, r.unit) |= kMemberBit;
    const QStringList notes = KeepValuesInWindowRanges(state(), {});
    for (const auto& r : rows) {
        const QString owner = QStringLiteral("net 1, unit %1 ").arg(r.unit);
        const auto note = std::find_if(notes.begin(), notes.end(), [&](const QString& n) { return n.startsWith(owner); });
        if (!r.named || r.unit == 10) {
            EXPECT_EQ(note, notes.end()) << r.unit;
            continue;
        }
        ASSERT_NE(note, notes.end()) << r.unit << "\n" << notes.join('\n').toStdString();
        EXPECT_TRUE(note->endsWith(QString::fromUtf8(r.named))) << note->toStdString();
    }
    EXPECT_TRUE(notes.contains("net 1 \"Spare\": refractivity (N) 600 lies outside 250..400; read as 301"));
    EXPECT_EQ(state().nets[1].refractivity_N, 301.0f);
    EXPECT_EQ(state().nets[1].statisticsMode, NetRecord{}.statisticsMode);
    EXPECT_EQ(state().nets[1].topology, NetRecord{}.topology);
    EXPECT_EQ(state().antennaAzimuth(1, 3), 0);
    EXPECT_EQ(state().antennaAzimuth(1, 11), kAimedAtUnit + 12);
    EXPECT_EQ(state().membership(1, 9), kMemberBit);
    // Unit 10 stayed outside: its system is kept as written.
    EXPECT_EQ(state().systemNumber(1, 10), 32767);
    // Ticked in as well, it is named the next time.
    state().membership(1, 10) |= kMemberBit;
    const QStringList later = KeepValuesInWindowRanges(state(), {});
    ASSERT_EQ(later.size(), 1) << later.join('\n').toStdString();
    EXPECT_TRUE(later[0].endsWith(QString::fromUtf8(rows[6].named)));
    EXPECT_EQ(state().systemNumber(1, 10), 0);
}

// Names come back as written: plain code page 1252 where it cannot be
// mistaken for UTF-8, UTF-8 with its mark otherwise ("Ã©" in 1252 is "é" in
// UTF-8, and a set that is valid UTF-8 is read as UTF-8).
TEST_F(TextSetOnDisk, NamesComeBackAsWrittenWhateverTheirCharacters) {
    struct Case {
        const char* name;
        bool utf8;   // written as UTF-8 with a byte-order mark
    };
    for (const Case c : {Case{"Montr\xC3\xA9" "al", false}, Case{"\xC3\x83\xC2\xA9", true},
                         Case{"\xC3\xAF\xC2\xBB\xC2\xBFmap", true}}) {
        makeRichNetwork();
        CurrentMapFile().clear();
        state().units[2].name.set(QString::fromUtf8(c.name));
        const NetworkTables original = state();
        const QString path = file(QStringLiteral("Names.csv"));
        QString error;
        ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
        const QByteArray units = testsupport::ReadFile(file(QStringLiteral("Names_Unit.csv")));
        EXPECT_EQ(units.startsWith("\xEF\xBB\xBF"), c.utf8) << c.name;
        ReDimNetwork(1, 10, 10);
        MessageCapture messages;
        ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded) << c.name;
        EXPECT_EQ(state().units[2].name.trimmed(), QString::fromUtf8(c.name));
        EXPECT_TRUE(static_cast<const NetworkTables&>(state()) == original) << c.name;
    }
}

// A set holding a unit at latitude -122.4 (a pasted longitude, saved by an
// older version) opens; that unit is unplaced and one message names it.
TEST_F(TextSetOnDisk, AUnitOffTheEarthOpensUnplacedWithOneMessage) {
    makeRichNetwork();
    CurrentMapFile().clear();   // no map to look for after opening
    const QString path = file(QStringLiteral("Off.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    const QString unitPath = file(QStringLiteral("Off_Unit.csv"));
    QByteArray bytes = testsupport::ReadFile(unitPath);
    ASSERT_TRUE(bytes.contains("\"46\",\"7.5\""));
    bytes.replace("\"46\",\"7.5\"", "\"-122.4\",\"7.5\"");
    testsupport::WriteFile(unitPath, bytes);

    MessageCapture messages;
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(unitPath + QStringLiteral(": line 5: unit 2 \"Unit    2\": latitude -122.4 lies outside")))
        << qPrintable(text);
    EXPECT_EQ(state().ProjectFile, path);
    EXPECT_EQ(state().units[2].latitude_deg, 0.0f);
    EXPECT_EQ(state().units[2].longitude_deg, 0.0f);
    EXPECT_FLOAT_EQ(state().units[1].latitude_deg, 45.123456f);
}

TEST_F(TextSetOnDisk, BadSetLeavesTheOpenNetworkAndItsNameAsTheyWere) {
    makeRichNetwork();
    const QString path = file(QStringLiteral("Bad.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    // A spreadsheet put a role no membership byte holds.
    const QString netData = file(QStringLiteral("Bad_NetData.csv"));
    QByteArray bytes = testsupport::ReadFile(netData);
    bytes.replace("\"$NetSystem\"\r\n\"Net/Unit\",\"1\",\"2\",\"6\"\r\n\"2\",\"2\"",
                  "\"$NetSystem\"\r\n\"Net/Unit\",\"1\",\"2\",\"6\"\r\n\"2\",\"99999\"");
    testsupport::WriteFile(netData, bytes);

    state().ProjectFile = QStringLiteral("/nets/Before.net");
    state().NetworkModified = true;
    const QByteArray before = binaryImage();
    MessageCapture messages;
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(netData + QStringLiteral(": line 8: unit 1 system \"99999\" does not fit its field")))
        << qPrintable(messages.messages()[0].text);
    EXPECT_EQ(binaryImage(), before);
    EXPECT_EQ(state().ProjectFile, QStringLiteral("/nets/Before.net"));
    EXPECT_TRUE(state().NetworkModified);
}

// A full disk while a set is saved is named with the system's reason, as
// the .net save names it, and the set saved before stays whole.
TEST_F(TextSetOnDisk, AFullDiskIsNamedWithTheSystemsReasonAndLeavesTheOldSet) {
    testsupport::SmallDisk disk(256);
    if (!disk.ready()) GTEST_SKIP() << disk.whyNot().toStdString();
    makeRichNetwork();
    const QString path = disk.filePath(QStringLiteral("target.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    const QStringList names = QDir(disk.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 5);
    std::map<QString, QByteArray> before;
    for (const QString& name : names) before[name] = testsupport::ReadFile(disk.filePath(name));

    // The disk filled up to a page of room: the new set does not fit.
    {
        QFile filler(disk.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - 4096)));
    }
    ASSERT_FALSE(WriteTextNetworkSet(path, QLatin1Char(','), error));
    EXPECT_TRUE(error.startsWith(disk.filePath(QStringLiteral("target")))) << qPrintable(error);
    EXPECT_TRUE(error.endsWith(QStringLiteral(".csv: ") + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << qPrintable(error);
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << qPrintable(error);
    QStringList after = QDir(disk.path()).entryList(QDir::Files, QDir::Name);
    after.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(after, names);
    for (const QString& name : names) EXPECT_EQ(testsupport::ReadFile(disk.filePath(name)), before[name]) << qPrintable(name);
}

TEST_F(TextSetOnDisk, SaveCutShortLeavesEveryOldFileIntact) {
    makeRichNetwork();
    const QString path = file(QStringLiteral("Cut.csv"));
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 5);
    std::map<QString, QByteArray> old;
    for (const QString& n : names) old[n] = testsupport::ReadFile(file(n));

    ReDimNetwork(20, 400, 20);   // a larger network: its unit file no longer fits
    for (int u = 1; u <= 400; ++u) state().units[u].latitude_deg = 1;
    bool saved = true;
    testsupport::WithFileSizeLimit(4000, [&] { saved = WriteTextNetworkSet(path, QLatin1Char(','), error); });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QStringLiteral("Cut_Unit.csv"))) << qPrintable(error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), names);   // no temporaries left
    for (const auto& [n, bytes] : old) EXPECT_EQ(testsupport::ReadFile(file(n)), bytes) << qPrintable(n);
}

TEST_F(TextSetOnDisk, SaveNetworksAsCsvWritesTheFiveFilesOrNothingOnCancel) {
    makeRichNetwork();
    separatorAnswer.clear();
    MessageCapture messages;
    EXPECT_FALSE(SaveNetwork(file(QStringLiteral("NET1.CSV"))));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(messages.messages().empty());

    separatorAnswer = QStringLiteral(",");
    ASSERT_TRUE(SaveNetwork(file(QStringLiteral("NET1.CSV"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"NET1.csv", "NET1_NetData.csv", "NET1_Network.csv", "NET1_System.csv", "NET1_Unit.csv"}));
    EXPECT_EQ(state().ProjectFile, file(QStringLiteral("NET1.csv")));
    const QByteArray main = testsupport::ReadFile(file(QStringLiteral("NET1.csv")));
    EXPECT_TRUE(main.startsWith("\"Velatra\"\r\n\"$Version\"\r\n\"4000\"\r\n\",\"\r\n\"$Map\"\r\n\"Valley Map.map\"\r\n"
                                "\"$Picture\"\r\n\"$Land\"\r\n\"\"\r\n\"$Include\"\r\n"))
        << main.constData();
    EXPECT_TRUE(main.endsWith(("\"" + file(QStringLiteral("NET1_NetData.csv")) + "\"\r\n").toUtf8()));
}

TEST_F(TextSetOnDisk, WholeNumbersRoundHalvesToEvenAndRealsKeepTheirValue) {
    for (const float v : {0.005f, 144.5f, -107.0f, 1e-5f, 0.1f, 16777217.0f, 3.4e38f})
        EXPECT_EQ(float(TextSetNumber(TextSetReal(v, QStringLiteral(".")))), v) << v;
    EXPECT_EQ(TextSetReal(0.005f, QStringLiteral(",")), QStringLiteral("0,005"));
    EXPECT_EQ(TextSetReal(144.0f, QStringLiteral(",")), QStringLiteral("144"));
    EXPECT_EQ(TextSetNumber(QStringLiteral(" 1 2.5e1x")), 125);
    EXPECT_EQ(TextSetNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(NetFileKeywordIndex(QStringLiteral("$netantelv")), 15);
    EXPECT_EQ(NetFileKeywordIndex(QStringLiteral("netrole")), 0);
    EXPECT_EQ(NetFileKeyword(16), QString());
}

TEST_F(TextSetOnDisk, SeparatorDialogStoresOkCancelsAndItsCloseBoxKeepsTheStoredOne) {
    WriteSetting(QStringLiteral("NetSaveType"), QStringLiteral(";"));
    {
        frmCSV dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save networks (CSV)"));
        EXPECT_TRUE(dialog.Option1[1]->isChecked());
        dialog.Option1[0]->setChecked(true);
        dialog.Command1->click();
        EXPECT_EQ(dialog.chosenSeparator(), QStringLiteral(","));
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("NetSaveType"), QString()), QStringLiteral(","));
    {
        frmCSV dialog;
        dialog.Option1[1]->setChecked(true);
        dialog.Command2->click();
        EXPECT_TRUE(dialog.chosenSeparator().isEmpty());
    }
    {
        frmCSV dialog;
        dialog.show();
        dialog.Option1[1]->setChecked(true);
        dialog.close();
        EXPECT_EQ(dialog.chosenSeparator(), QStringLiteral(","));
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("NetSaveType"), QString()), QStringLiteral(","));
}

// A set saved onto links (the main file and the unit file linked from a shared folder):
// the links stay, the files they lead to get the set, and the set opens through them.
TEST_F(TextSetOnDisk, SavingOntoLinksWritesTheFilesTheyLeadTo) {
    QTemporaryDir shared;
    const QString realMain = QDir(shared.path()).filePath(QStringLiteral("main.csv"));
    const QString realUnits = QDir(shared.path()).filePath(QStringLiteral("units.csv"));
    for (const QString& real : {realMain, realUnits}) {
        testsupport::WriteFile(real, "old");
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
    const QString path = file(QStringLiteral("Linked.csv"));
    ASSERT_TRUE(QFile::link(realMain, path));
    ASSERT_TRUE(QFile::link(realUnits, file(QStringLiteral("Linked_Unit.csv"))));
    makeRichNetwork();
    const NetworkTables original = state();
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    for (const auto& [link, real] : {std::pair{path, realMain}, std::pair{file(QStringLiteral("Linked_Unit.csv")), realUnits}}) {
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << qPrintable(link);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_NE(testsupport::ReadFile(real), QByteArray("old"));
        EXPECT_EQ(QFileInfo(real).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
                  QFile::ReadGroup);
    }
    ReDimNetwork(1, 10, 10);
    MessageCapture messages;
    ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(static_cast<const NetworkTables&>(state()) == original);
}

// The network of one generation of the kill test: its number is in every file of the set
// (the map name in the main file, the net, unit and system names, an antenna height in the
// net-by-unit table), and odd and even generations differ in their unit count, so that a
// set mixed from two saves either does not open or shows two numbers.
void makeGeneration(int generation) {
    const int units = generation % 2 ? 11 : 14;
    ReDimNetwork(1, std::int16_t(units), 2);
    NetworkState& s = state();
    const QString tag = QStringLiteral("g%1").arg(generation);
    CurrentMapFile() = tag + QStringLiteral(".map");
    s.nets[1].name.set(tag + QStringLiteral(" net"));
    s.systems[1].name.set(tag + QStringLiteral(" system"));
    for (int u = 1; u <= units; ++u) {
        s.units[u].name.set(tag + QStringLiteral(" u%1").arg(u));
        s.units[u].latitude_deg = 45 + u * 0.01f, s.units[u].longitude_deg = 7;
    }
    s.membership(1, 1) = 0x81;
    s.systemNumber(1, 1) = 1;
    s.antennaHeight_m(1, 1) = float(generation % 4096 + 1);
}

// The generation of the set just opened, or -1 (with the reason) when its files are not
// all of one generation.
int openedGeneration(std::string& why) {
    const NetworkState& s = state();
    const int generation = QFileInfo(CurrentMapFile()).completeBaseName().mid(1).toInt();
    const QString tag = QStringLiteral("g%1").arg(generation);
    auto differs = [&](const QString& what, const QString& seen, const QString& expected) {
        if (seen == expected) return false;
        why = (what + QStringLiteral(": ") + seen + QStringLiteral(" where ") + expected).toStdString();
        return true;
    };
    if (differs(QStringLiteral("units"), QString::number(s.units.count()), QString::number(generation % 2 ? 11 : 14)) ||
        differs(QStringLiteral("net"), s.nets[1].name.trimmed(), tag + QStringLiteral(" net")) ||
        differs(QStringLiteral("system"), s.systems[1].name.trimmed(), tag + QStringLiteral(" system")) ||
        differs(QStringLiteral("height"), QString::number(s.antennaHeight_m(1, 1)),
                QString::number(generation % 4096 + 1)))
        return -1;
    for (int u = 1; u <= s.units.count(); ++u)
        if (differs(QStringLiteral("unit"), s.units[u].name.trimmed(), tag + QStringLiteral(" u%1").arg(u))) return -1;
    return generation;
}

// A set save killed at any moment leaves the old set or the new one, and it opens. The
// test program runs itself as the saver (VLT_SET_SAVER names the set and the first
// generation): once told "go" on its input, it saves the set again and again, one
// generation after the other, until it is killed with SIGKILL at a moment spread over its saves; the set is then opened as the
// program opens it.
TEST_F(TextSetOnDisk, KilledSavesLeaveTheOldSetOrTheNewAndItOpens) {
    if (qEnvironmentVariableIsSet("VLT_SET_SAVER")) {
        const QStringList how = qEnvironmentVariable("VLT_SET_SAVER").split(QLatin1Char('|'));
        ASSERT_EQ(how.size(), 2);
        const pid_t parent = ::getppid();
        // Started ahead of its turn: it saves once told to.
        std::printf("ready\n");
        std::fflush(stdout);
        char word[16];
        if (!std::fgets(word, sizeof word, stdin)) return;
        std::printf("saving\n");
        std::fflush(stdout);
        // Until killed; a saver whose test has gone ends by itself.
        for (int generation = how[1].toInt(); ::getppid() == parent; ++generation) {
            makeGeneration(generation);
            QString error;
            ASSERT_TRUE(WriteTextNetworkSet(how[0], QLatin1Char(','), error)) << qPrintable(error);
            std::printf("saved\n");
            std::fflush(stdout);
        }
        return;
    }
    const QString path = file(QStringLiteral("Club.csv"));
    makeGeneration(1);
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    int last = 1;
    int changes = 0;
    // A saver takes seconds to start on a loaded machine, a hundred of them
    // minutes: the next few start while the one before is saved and killed.
    constexpr int kKills = 100;
    constexpr int kStartedAhead = 3;
    std::deque<std::unique_ptr<QProcess>> waiting;   // killed with the test on every path
    int started = 0;
    const auto startSaver = [&] {
        auto saver = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLT_SET_SAVER"), path + QStringLiteral("|%1").arg(++started * 100000));
        saver->setProcessEnvironment(env);
        saver->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=TextSetOnDisk.KilledSavesLeaveTheOldSetOrTheNewAndItOpens")});
        waiting.push_back(std::move(saver));
    };
    for (int kill = 1; kill <= kKills; ++kill) {
        while (started < kKills && int(waiting.size()) < kStartedAhead) startSaver();
        const std::unique_ptr<QProcess> owned = std::move(waiting.front());
        waiting.pop_front();
        QProcess& saver = *owned;
        ASSERT_TRUE(saver.waitForStarted()) << kill;
        saver.write("go\n");
        saver.waitForBytesWritten();
        // The kill falls while the first save runs, or after one or two whole saves (so
        // that the set on disk has changed, however slow the machine), at a moment spread
        // over the next save.
        const int wholeSaves = kill % 3;
        QByteArray said;
        bool ready = false;
        while (!ready && saver.waitForReadyRead(120000)) {
            said += saver.readAllStandardOutput();
            ready = said.contains("saving") && said.count("saved") >= wholeSaves;
        }
        if (ready) QThread::usleep(static_cast<unsigned long>(delay_us(random)));
        saver.kill();   // SIGKILL
        saver.waitForFinished();
        ASSERT_TRUE(ready) << kill << ": " << saver.readAllStandardError().toStdString();
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << kill << ": the saver stopped by itself: "
                                                           << saver.readAll().toStdString();

        MessageCapture messages;
        ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded)
            << "kill " << kill << ": " << (messages.messages().empty() ? "" : qPrintable(messages.messages()[0].text));
        std::string why;
        const int generation = openedGeneration(why);
        ASSERT_GE(generation, 0) << "kill " << kill << ": a mixed set: " << why;
        ASSERT_GE(generation, last) << "kill " << kill << ": an older set came back";
        if (generation != last) ++changes;
        last = generation;
        EXPECT_FALSE(QFileInfo::exists(TextSetJournalPath(path))) << kill;
    }
    // The saver saved between kills: two kills in three came after a whole save.
    EXPECT_GE(changes, 66);
    // The next save leaves the set and nothing else.
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Club.csv"), QStringLiteral("Club_NetData.csv"),
                           QStringLiteral("Club_Network.csv"), QStringLiteral("Club_System.csv"),
                           QStringLiteral("Club_Unit.csv")}));
}

// A save of the set stopped after its journal, then spoiled: opening it never finishes it
// in part. A journal that is not this set's is named with what to do, and nothing
// changes; otherwise the user is asked which whole set to open (the one the save wrote,
// the one before it) or to change nothing, and gets that set, or nothing at all.
TEST_F(TextSetOnDisk, AnUnfinishedSaveIsNeverFinishedInPartAndTheUserChooses) {
    const QString path = file(QStringLiteral("Club.csv"));
    const QString journal = TextSetJournalPath(path);
    const QStringList names = TextSetMemberNames(path);
    ASSERT_EQ(names, (QStringList{QStringLiteral("Club.csv"), QStringLiteral("Club_Network.csv"), QStringLiteral("Club_Unit.csv"),
                                  QStringLiteral("Club_System.csv"), QStringLiteral("Club_NetData.csv")}));
    QString error;
    // The bytes of generations 1 and 2, as saves write them.
    std::map<QString, QByteArray> one, two;
    makeGeneration(1);
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    for (const QString& n : names) one[n] = testsupport::ReadFile(file(n));
    makeGeneration(2);
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    for (const QString& n : names) two[n] = testsupport::ReadFile(file(n));
    QList<platform::FileSetJournalEntry> entries;
    for (const QString& n : names) {
        const auto digest = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); };
        entries << platform::FileSetJournalEntry{n.toUtf8(), one[n].size(), digest(one[n]), two[n].size(), digest(two[n])};
    }
    const QString units = file(QStringLiteral("Club_Unit.csv"));
    struct Case {
        const char* what;
        std::function<void()> spoil;
        int answer;
        int generation;             // the set opened, 0 for none
        const char* told;           // in the message
        bool asked;                 // a question, not only an error
    };
    const std::vector<Case> cases = {
        {"a journal naming a file outside the set",
         [&] {
             QByteArray text = platform::FileSetJournalText(entries);
             text.replace("Club_Unit.csv ", QByteArray("../Club_Unit.csv").toPercentEncoding() + ' ');
             testsupport::WriteFile(journal, text);
         },
         MsgResult::Ok, 0, "\"../Club_Unit.csv\", which is not a file in the set's folder", false},
        {"a unit file edited after the stop, the save taken",
         [&] { testsupport::WriteFile(units, one[QStringLiteral("Club_Unit.csv")] + "\r\n"); }, MsgResult::Yes, 2,
         "Club_Unit.csv: it was changed after the save was stopped", true},
        {"a unit file edited after the stop, the old set kept",
         [&] { testsupport::WriteFile(units, one[QStringLiteral("Club_Unit.csv")] + "\r\n"); }, MsgResult::No, 1,
         "Club_Unit.csv: it was changed after the save was stopped", true},
        {"a unit file edited after the stop, nothing changed",
         [&] { testsupport::WriteFile(units, one[QStringLiteral("Club_Unit.csv")] + "\r\n"); }, MsgResult::Cancel, 0,
         "Club_Unit.csv: it was changed after the save was stopped", true},
        {"a staged unit file missing", [&] { QFile::remove(units + QStringLiteral(".setnew")); }, MsgResult::Yes, 1,
         "Club_Unit.csv.setnew: the file the save wrote is missing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& n : names) {
            testsupport::WriteFile(file(n), one[n]);
            testsupport::WriteFile(file(n + QStringLiteral(".setnew")), two[n]);
        }
        testsupport::WriteFile(journal, platform::FileSetJournalText(entries));
        c.spoil();
        std::map<QString, QByteArray> before;
        for (const QString& n : QDir(dir.path()).entryList(QDir::Files)) before[n] = testsupport::ReadFile(file(n));
        makeGeneration(7);
        MessageCapture messages(c.answer);
        const LoadOutcome outcome = LoadTextNetworkSet(path).outcome;
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString told = messages.messages()[0].text;
        EXPECT_TRUE(told.contains(QLatin1String(c.told))) << qPrintable(told);
        EXPECT_TRUE(told.contains(c.asked ? QStringLiteral("The last save of this set was stopped") : journal)) << qPrintable(told);
        EXPECT_EQ((messages.messages()[0].style & MsgStyle::Question) != 0, c.asked);
        std::string why;
        if (c.generation == 0) {
            EXPECT_EQ(outcome, LoadOutcome::Failed);
            EXPECT_EQ(openedGeneration(why), 7) << why;   // the open network stays
            std::map<QString, QByteArray> after;
            for (const QString& n : QDir(dir.path()).entryList(QDir::Files)) after[n] = testsupport::ReadFile(file(n));
            EXPECT_TRUE(after == before);
            continue;
        }
        ASSERT_EQ(outcome, LoadOutcome::Loaded);
        EXPECT_EQ(openedGeneration(why), c.generation) << why;
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.setnew")}, QDir::Files).isEmpty());
        if (c.answer == MsgResult::Yes && c.generation == 2) {
            EXPECT_EQ(testsupport::ReadFile(units + QStringLiteral(".kept")), before[QStringLiteral("Club_Unit.csv")]);
        }
        QFile::remove(units + QStringLiteral(".kept"));
    }
}

// Set names as users give them: blanks, accents, signs, other scripts, a leading "-".
const QStringList kOrdinarySetNames = {
    QStringLiteral("x.csv"),        QStringLiteral("My net.csv"),  QStringLiteral("R\u00E9seau.csv"),
    QStringLiteral("net(1).csv"),   QStringLiteral("A&B, v2.csv"), QStringLiteral("100%.csv"),
    QStringLiteral("\u65E5\u672C.csv"), QStringLiteral("-d'Arc.csv"),
};

// Starts this test program as a saver of the set (`test` names the test whose start
// holds the saver's part) that saves `generation` and is killed with SIGKILL at the step
// of the save given (0: once its journal is written, n: once its n-th file is in place).
// The companions of a set all in capitals, as another system leaves them ("PLAN_NETWORK.CSV").
std::array<QString, 4> capitalMembers(const QString& mainPath) {
    std::array<QString, 4> members;
    const QString folder = QFileInfo(mainPath).absolutePath() + QLatin1Char('/');
    for (int k = 0; k < 4; ++k)
        members[std::size_t(k)] = folder + QFileInfo(TextSetFilePath(mainPath, TextSetFile(k))).fileName().toUpper();
    return members;
}

void killSaveAt(const QString& path, int generation, int step, const QString& test, bool capitals = false) {
    QProcess saver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLT_SET_STEP_KILL"), QStringLiteral("%1|%2|%3").arg(path, ArgText(generation), ArgText(step)) +
                                                        (capitals ? QStringLiteral("|capitals") : QString()));
    saver.setProcessEnvironment(env);
    saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TextSetOnDisk.") + test});
    ASSERT_TRUE(saver.waitForStarted());
    const bool ended = saver.waitForFinished(120000);
    if (!ended) {
        saver.kill();
        saver.waitForFinished();
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << "the save was not killed: "
                                                       << saver.readAllStandardError().toStdString();
}

// The saver's part of the tests that kill a save at a step (see killSaveAt); true when
// this run is that saver.
bool runAsKilledSaver() {
    if (!qEnvironmentVariableIsSet("VLT_SET_STEP_KILL")) return false;
    const QStringList how = qEnvironmentVariable("VLT_SET_STEP_KILL").split(QLatin1Char('|'));
    if (how.size() != 3 && how.size() != 4) return true;
    makeGeneration(how[1].toInt());
    const int step = how[2].toInt();
    platform::SetFileSetSaveStepHook([step](int at) {
        if (at == step) ::raise(SIGKILL);
    });
    QString error;
    WriteTextNetworkSet(how[0], QLatin1Char(','), error, nullptr,
                        how.size() == 4 ? capitalMembers(how[0]) : std::array<QString, 4>{});
    std::fprintf(stderr, "saved without being killed: %s\n", qPrintable(error));
    return true;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A save killed once its journal is written, or once any of its files is in place, is the
// save that counts: whatever the set's name, the next open finishes it and opens that
// save's network whole, without a word, and leaves the five files alone in the folder.
// The first save of a set killed before its main file is in place opens the same way.
TEST_F(TextSetOnDisk, EveryNameReopensWholeAsTheSaveKilledAfterItsJournalOrAnyRename) {
    if (runAsKilledSaver()) return;
    const QString test = QStringLiteral("EveryNameReopensWholeAsTheSaveKilledAfterItsJournalOrAnyRename");
    for (qsizetype n = 0; n < kOrdinarySetNames.size(); ++n) {
        const QString& name = kOrdinarySetNames[n];
        SCOPED_TRACE(name.toStdString());
        for (int step = 0; step <= 5; ++step) {
            SCOPED_TRACE(step);
            const QString folder = file(QStringLiteral("set %1-%2 \u00E9t\u00E9").arg(ArgText(n), ArgText(step)));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + QLatin1Char('/') + name;
            makeGeneration(1);
            QString error;
            ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
            killSaveAt(path, 2, step, test);
            ASSERT_TRUE(QFileInfo::exists(TextSetJournalPath(path)));

            makeGeneration(7);
            MessageCapture messages;
            ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
            EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.messages()[0].text);
            std::string why;
            EXPECT_EQ(openedGeneration(why), 2) << why;
            QStringList set = TextSetMemberNames(path);
            set.sort();
            EXPECT_EQ(entriesOf(folder), set);
        }
        // The first save of the set, killed before its main file was in place.
        const QString folder = file(QStringLiteral("first %1").arg(ArgText(n)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + name;
        killSaveAt(path, 3, 0, test);
        ASSERT_FALSE(QFileInfo::exists(path));
        makeGeneration(7);
        MessageCapture messages;
        LoadNetwork(path);
        EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.messages()[0].text);
        std::string why;
        EXPECT_EQ(openedGeneration(why), 3) << why;
        EXPECT_EQ(state().ProjectFile, path);
        EXPECT_FALSE(QFileInfo::exists(TextSetJournalPath(path)));
    }
}

// A set whose files are all in capitals, as another system leaves them ("PLAN.CSV",
// "PLAN_NETWORK.CSV" ...), its save killed once its journal is written or once any of its
// files is in place: the journal names the set's own files as they are spelled, the next
// open finishes that save and opens it whole without a word, and the five files stand
// alone in the folder under their own names.
TEST_F(TextSetOnDisk, ASetInCapitalsReopensWholeAsItsKilledSaveLeftIt) {
    if (runAsKilledSaver()) return;
    const QString test = QStringLiteral("ASetInCapitalsReopensWholeAsItsKilledSaveLeftIt");
    for (int step = 0; step <= 5; ++step) {
        SCOPED_TRACE(step);
        const QString folder = file(QStringLiteral("capitals %1").arg(ArgText(step)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/PLAN.CSV");
        makeGeneration(1);
        QString error;
        ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error, nullptr, capitalMembers(path))) << qPrintable(error);
        killSaveAt(path, 2, step, test, true);
        ASSERT_TRUE(QFileInfo::exists(TextSetJournalPath(path)));

        makeGeneration(7);
        MessageCapture messages;
        LoadNetwork(path);
        for (const auto& m : messages.messages()) ADD_FAILURE() << "said: " << m.text.toStdString();
        std::string why;
        EXPECT_EQ(openedGeneration(why), 2) << why;
        EXPECT_EQ(entriesOf(folder), (QStringList{"PLAN.CSV", "PLAN_NETDATA.CSV", "PLAN_NETWORK.CSV", "PLAN_SYSTEM.CSV",
                                                  "PLAN_UNIT.CSV"}));
    }
}

// Ends the process when it goes out of scope, on every path of the test.
struct Ended {
    QProcess& process;
    ~Ended() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// Another program saves the set again and again while this one opens it, many times:
// every open reads one whole save (never new nets with old units), without a message,
// and the saves go on between the opens.
TEST_F(TextSetOnDisk, OpensWhileAnotherProgramSavesEachReadOneWholeSave) {
    const QString path = file(QStringLiteral("Shared net (\u00E9quipe).csv"));
    makeGeneration(1);
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    QProcess saver;
    Ended end{saver};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLT_SET_SAVER"), path + QStringLiteral("|1000"));
    saver.setProcessEnvironment(env);
    saver.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TextSetOnDisk.KilledSavesLeaveTheOldSetOrTheNewAndItOpens")});
    ASSERT_TRUE(saver.waitForStarted());
    saver.write("go\n");   // the saver waits for its word before it saves
    saver.waitForBytesWritten();
    QByteArray said;
    while (said.count("saved") < 1 && saver.waitForReadyRead(120000)) said += saver.readAllStandardOutput();
    ASSERT_GE(said.count("saved"), 1) << saver.readAllStandardError().toStdString();
    int last = 0;
    std::set<int> seen;
    for (int round = 1; round <= 60; ++round) {
        SCOPED_TRACE(round);
        MessageCapture messages;
        ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded)
            << (messages.messages().empty() ? "" : qPrintable(messages.messages()[0].text));
        EXPECT_TRUE(messages.messages().empty());
        std::string why;
        const int generation = openedGeneration(why);
        ASSERT_GE(generation, 0) << "a mixed set: " << why;
        ASSERT_GE(generation, last) << "an older set came back";
        last = generation;
        seen.insert(generation);
        QThread::usleep(2000);
    }
    EXPECT_GE(seen.size(), 2u) << "the saver saved nothing between the opens";
    ASSERT_EQ(saver.state(), QProcess::Running) << saver.readAllStandardError().toStdString();
}

void copyFolder(const QString& from, const QString& to) {
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    ASSERT_TRUE(cp.waitForFinished(60000));
    ASSERT_EQ(cp.exitCode(), 0) << cp.readAllStandardError().toStdString();
}

void moveFolder(const QString& from, const QString& to) {
    QProcess mv;
    mv.start(QStringLiteral("mv"), {from, to});
    ASSERT_TRUE(mv.waitForFinished(60000));
    ASSERT_EQ(mv.exitCode(), 0) << mv.readAllStandardError().toStdString();
}

std::map<QString, QByteArray> folderBytes(const QString& folder) {
    std::map<QString, QByteArray> bytes;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) bytes[name] = testsupport::ReadFile(folder + QLatin1Char('/') + name);
    return bytes;
}

// A set reads its own files beside its main file wherever the main file says they were
// saved: a copy of a set killed in the middle of its save (cp -a) and the set moved
// elsewhere (mv) each open as that save wrote it, and a copy edited after copying opens
// its own edits while the original keeps its own. The original folder is never touched
// by opening the copy.
TEST_F(TextSetOnDisk, ACopiedOrMovedSetOpensItsOwnFiles) {
    REQUIRE_TOOL(QStringLiteral("cp"));
    REQUIRE_TOOL(QStringLiteral("mv"));
    if (runAsKilledSaver()) return;
    const QString original = file(QStringLiteral("Original \u00E9"));
    ASSERT_TRUE(QDir().mkpath(original));
    const QString name = QStringLiteral("My net.csv");
    makeGeneration(1);
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(original + QLatin1Char('/') + name, QLatin1Char(','), error)) << qPrintable(error);
    killSaveAt(original + QLatin1Char('/') + name, 2, 2, QStringLiteral("ACopiedOrMovedSetOpensItsOwnFiles"));
    const std::map<QString, QByteArray> killed = folderBytes(original);

    const QString copy = file(QStringLiteral("Copy of it"));
    copyFolder(original, copy);
    for (const QString& folder : {copy, file(QStringLiteral("Moved here"))}) {
        SCOPED_TRACE(folder.toStdString());
        if (folder != copy) {
            moveFolder(original, folder);
        } else {
            EXPECT_TRUE(folderBytes(original) == killed);
        }
        makeGeneration(7);
        MessageCapture messages;
        ASSERT_EQ(LoadTextNetworkSet(folder + QLatin1Char('/') + name).outcome, LoadOutcome::Loaded);
        EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.messages()[0].text);
        std::string why;
        EXPECT_EQ(openedGeneration(why), 2) << why;
        if (folder == copy) {
            EXPECT_TRUE(folderBytes(original) == killed) << "the original was changed";
        }
    }

    // A whole set copied, then the copy edited: each opens its own files.
    const QString whole = file(QStringLiteral("Whole"));
    ASSERT_TRUE(QDir().mkpath(whole));
    makeGeneration(5);
    ASSERT_TRUE(WriteTextNetworkSet(whole + QLatin1Char('/') + name, QLatin1Char(','), error)) << qPrintable(error);
    const QString edited = file(QStringLiteral("Whole, edited"));
    copyFolder(whole, edited);
    const QString units = edited + QStringLiteral("/My net_Unit.csv");
    testsupport::WriteFile(units, testsupport::ReadFile(units).replace("\"g5 u1\"", "\"edited u1\""));
    MessageCapture messages;
    ASSERT_EQ(LoadTextNetworkSet(edited + QLatin1Char('/') + name).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(state().units[1].name.trimmed(), QStringLiteral("edited u1"));
    ASSERT_EQ(LoadTextNetworkSet(whole + QLatin1Char('/') + name).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(state().units[1].name.trimmed(), QStringLiteral("g5 u1"));
    EXPECT_TRUE(messages.messages().empty());
}

// A set copied file by file under a new name, into its own folder or beside the original,
// and its unit file edited: its members named as the program names them
// ("plan-v2_Unit.csv"), in lower case ("plan-v2_unit.csv"), all in capitals as another
// system leaves them ("PLAN-V2.CSV", "PLAN-V2_UNIT.CSV"), or kept under the original's
// names with only the main file renamed ("plan_Unit.csv" beside "plan-v2.csv"). It opens
// its own files, with the original there or gone, and says which files it read in place
// of those its list names; a set moved whole (the listed files gone, the same names
// beside it) says nothing. Its save keeps the edit in the files it read (their letter
// case kept), asks nothing, leaves the original as it was, and the main file it saves
// lists those files: the next open reads them without a word.
TEST_F(TextSetOnDisk, ARenamedCopyOpensItsOwnFilesAndItsSaveKeepsTheirEdits) {
    enum class Members { AsNamed, LowerCase, Capitals, MainOnly };
    const struct {
        const char* name;
        bool sameFolder;
        bool originalRemoved;
        Members members;
    } cases[] = {{"other folder", false, false, Members::AsNamed},
                 {"other folder, original removed", false, true, Members::AsNamed},
                 {"same folder", true, false, Members::AsNamed},
                 {"same folder, original removed", true, true, Members::AsNamed},
                 {"lower case", false, false, Members::LowerCase},
                 {"lower case, original removed", false, true, Members::LowerCase},
                 {"lower case, same folder", true, false, Members::LowerCase},
                 {"capitals", false, false, Members::Capitals},
                 {"capitals, original removed", false, true, Members::Capitals},
                 {"capitals, same folder", true, false, Members::Capitals},
                 {"main file alone renamed", false, false, Members::MainOnly},
                 {"main file alone renamed, original removed", false, true, Members::MainOnly}};
    const QStringList kinds = {QStringLiteral("_Network"), QStringLiteral("_Unit"), QStringLiteral("_System"),
                               QStringLiteral("_NetData")};
    separatorAnswer = QStringLiteral(",");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = file(QString::fromLatin1(c.name) + QStringLiteral(" A"));
        const QString b = c.sameFolder ? a : file(QString::fromLatin1(c.name) + QStringLiteral(" B"));
        ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
        MessageCapture messages;
        makeGeneration(3);
        ASSERT_TRUE(SaveNetwork(a + QStringLiteral("/plan.csv")));
        const QString copy =
            b + (c.members == Members::Capitals ? QStringLiteral("/PLAN-V2.CSV") : QStringLiteral("/plan-v2.csv"));
        const auto memberName = [&c](const QString& kind) {
            switch (c.members) {
            case Members::AsNamed: return QStringLiteral("plan-v2") + kind + QStringLiteral(".csv");
            case Members::LowerCase: return (QStringLiteral("plan-v2") + kind + QStringLiteral(".csv")).toLower();
            case Members::Capitals: return (QStringLiteral("plan-v2") + kind + QStringLiteral(".csv")).toUpper();
            case Members::MainOnly: return QStringLiteral("plan") + kind + QStringLiteral(".csv");
            }
            return QString();
        };
        ASSERT_TRUE(QFile::copy(a + QStringLiteral("/plan.csv"), copy));
        QStringList members;   // the copy's own, in TextSetFile order
        for (const QString& kind : kinds) {
            members << b + QLatin1Char('/') + memberName(kind);
            if (members.back() != a + QStringLiteral("/plan") + kind + QStringLiteral(".csv"))
                ASSERT_TRUE(QFile::copy(a + QStringLiteral("/plan") + kind + QStringLiteral(".csv"), members.back()));
        }
        const QString units = members[1];
        QByteArray edited = testsupport::ReadFile(units);
        ASSERT_TRUE(edited.contains("\"g3 u2\""));
        testsupport::WriteFile(units, edited.replace("\"g3 u2\"", "\"EDITED v2\""));
        std::map<QString, QByteArray> original;
        for (const QString& kind : QStringList{QString()} + kinds) {
            const QString path = a + QStringLiteral("/plan") + kind + QStringLiteral(".csv");
            if (c.originalRemoved) ASSERT_TRUE(QFile::remove(path));
            else original[path] = testsupport::ReadFile(path);
        }
        if (c.originalRemoved && !c.sameFolder) {
            ASSERT_TRUE(QDir(a).removeRecursively());
        }
        // Read in place of the listed files: the copy's own under other names
        // than the list's, or the listed names beside it while the listed files
        // are there too.
        QString told;
        if (c.members != Members::MainOnly || !c.originalRemoved) {
            told = copy + QStringLiteral(" was read from files other than those its list names:");
            for (int k = 0; k < kinds.size(); ++k)
                told += QStringLiteral("\r\n    ") + members[k] + QStringLiteral(" (listed: ") + a +
                        QStringLiteral("/plan") + kinds[k] + QStringLiteral(".csv)");
        }
        // The save writes the copy's own files where their letter case differs
        // from the program's names; the set's own names otherwise.
        QStringList written = members;
        if (c.members == Members::MainOnly)
            for (int k = 0; k < kinds.size(); ++k) written[k] = b + QStringLiteral("/plan-v2") + kinds[k] + QStringLiteral(".csv");
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            makeGeneration(8);
            const std::size_t before = messages.messages().size();
            LoadNetwork(copy);
            EXPECT_EQ(state().ProjectFile, copy);
            ASSERT_EQ(state().units.count(), 11);
            EXPECT_EQ(state().units[2].name.trimmed(), QStringLiteral("EDITED v2"));
            EXPECT_EQ(state().units[3].name.trimmed(), QStringLiteral("g3 u3"));
            if (round == 1 && !told.isEmpty()) {
                ASSERT_EQ(messages.messages().size(), before + 1);
                EXPECT_EQ(messages.messages().back().text, told);
            } else {
                for (std::size_t m = before; m < messages.messages().size(); ++m)
                    ADD_FAILURE() << "said: " << messages.messages()[m].text.toStdString();
            }
            if (round == 3) break;
            const std::size_t saying = messages.messages().size();
            ASSERT_TRUE(SaveNetwork(state().ProjectFile));
            EXPECT_EQ(messages.messages().size(), saying) << "the save asked";
            EXPECT_EQ(state().ProjectFile, copy);
            const QByteArray main = testsupport::ReadFile(copy);
            for (const QString& path : written) {
                EXPECT_TRUE(main.contains(("\"" + path + "\"").toUtf8())) << main.constData();
                EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
            }
            EXPECT_FALSE(main.contains("/plan_")) << main.constData();
            EXPECT_TRUE(testsupport::ReadFile(written[1]).contains("\"EDITED v2\""));
            EXPECT_FALSE(testsupport::ReadFile(written[1]).contains("\"g3 u2\""));
            // No file of another letter case beside the ones written.
            QStringList names = QDir(b).entryList(QDir::Files);
            for (const QString& path : written)
                for (const QString& name : names)
                    if (name != FileNameOf(path) && name.compare(FileNameOf(path), Qt::CaseInsensitive) == 0)
                        ADD_FAILURE() << "also written: " << name.toStdString();
            for (const auto& [path, bytes] : original)
                EXPECT_EQ(testsupport::ReadFile(path), bytes) << "changed: " << path.toStdString();
        }
        // The copy's own edited file kept its edit, read or not.
        EXPECT_TRUE(testsupport::ReadFile(units).contains("\"EDITED v2\""));
    }
}

// A set whose list names a file of no kind ("units of plan.csv", in another folder) in
// place of its own unit file, while its own unit file stands beside it: the open reads
// the listed file and says which of its own files it did not read; its
// save asks before it replaces that file: No keeps every file as it was, Yes saves, and
// once saved, the next save asks nothing.
TEST_F(TextSetOnDisk, AnOpenThatReadsAnotherFileForItsOwnSaysSoAndItsSaveAsks) {
    const QString theirs = file(QStringLiteral("Theirs"));
    const QString mine = file(QStringLiteral("Mine"));
    ASSERT_TRUE(QDir().mkpath(theirs) && QDir().mkpath(mine));
    separatorAnswer = QStringLiteral(",");
    MessageCapture messages;
    makeGeneration(3);
    ASSERT_TRUE(SaveNetwork(theirs + QStringLiteral("/plan.csv")));
    const QString listedUnits = theirs + QStringLiteral("/units of plan.csv");
    ASSERT_TRUE(QFile::copy(theirs + QStringLiteral("/plan_Unit.csv"), listedUnits));
    makeGeneration(4);
    const QString main = mine + QStringLiteral("/mine.csv");
    ASSERT_TRUE(SaveNetwork(main));
    const QString ownUnits = mine + QStringLiteral("/mine_Unit.csv");
    QByteArray list = testsupport::ReadFile(main);
    ASSERT_TRUE(list.contains(ownUnits.toUtf8()));
    testsupport::WriteFile(main, list.replace(ownUnits.toUtf8(), listedUnits.toUtf8()));
    const std::map<QString, QByteArray> mineBefore = folderBytes(mine);
    const std::map<QString, QByteArray> theirsBefore = folderBytes(theirs);
    ASSERT_TRUE(messages.messages().empty());

    makeGeneration(8);
    LoadNetwork(main);
    ASSERT_EQ(state().ProjectFile, main);
    EXPECT_EQ(state().units[1].name.trimmed(), QStringLiteral("g3 u1"));
    EXPECT_EQ(state().nets[1].name.trimmed(), QStringLiteral("g4 net"));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              main + QStringLiteral(": these files beside it bear the name of one of its files and were not read; a "
                                    "save of the set replaces them with the network as it is open (it asks first):"
                                    "\r\n    ") +
                  ownUnits);

    const QString question =
        main + QStringLiteral(": saving the set replaces these files beside it, but the open network was not read from "
                              "them (its list names other files):\r\n    ") +
        ownUnits +
        QStringLiteral("\r\n\r\nReplace them with the network as it is open?\r\n(No: nothing is saved and they stay "
                       "as they are; File > Save As saves the network under another name.)");
    messages.setAnswer(MsgResult::No);
    EXPECT_FALSE(SaveNetwork(state().ProjectFile));
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text, question);
    EXPECT_EQ(messages.messages()[1].style, MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(folderBytes(mine) == mineBefore) << "a file was changed";

    messages.setAnswer(MsgResult::Yes);
    ASSERT_TRUE(SaveNetwork(state().ProjectFile));
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[2].text, question);
    EXPECT_TRUE(testsupport::ReadFile(ownUnits).contains("\"g3 u1\""));
    EXPECT_TRUE(testsupport::ReadFile(main).contains(ownUnits.toUtf8()));
    EXPECT_TRUE(folderBytes(theirs) == theirsBefore) << "the other folder was changed";

    ASSERT_TRUE(SaveNetwork(state().ProjectFile));
    EXPECT_EQ(messages.messages().size(), 3u);
}

// A set's name (file or folder) holding a line break, CR, LF or both, is refused at the
// save with what to do: one message, no separator asked, nothing written, and the
// network keeps its name and its changes.
TEST_F(TextSetOnDisk, ASetNameWithALineBreakIsRefusedAndNothingIsWritten) {
    int asked = 0;
    ConnectTextNetworkFiles([&asked] {
        ++asked;
        return QStringLiteral(",");
    });
    makeGeneration(3);
    state().NetworkModified = true;
    const struct {
        const char* folder;
        QString name;
        QString shown;   // the path's end as the message shows it
        const char* breaks;
    } cases[] = {
        {"", QStringLiteral("a\nb.csv"), QStringLiteral("a<LF>b.csv"), "LF"},
        {"", QStringLiteral("a\rb.csv"), QStringLiteral("a<CR>b.csv"), "CR"},
        {"", QStringLiteral("a\r\nb.csv"), QStringLiteral("a<CR><LF>b.csv"), "CR and LF"},
        {"x\ny", QStringLiteral("plan.csv"), QStringLiteral("x<LF>y/plan.csv"), "LF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const QString folder = *c.folder ? file(QString::fromUtf8(c.folder)) : dir.path();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString path = folder + QLatin1Char('/') + c.name;
        MessageCapture messages;
        EXPECT_FALSE(SaveNetwork(path));
        ASSERT_EQ(messages.messages().size(), 1u);
        // Every line of the message shows the name's breaks marked, none
        // of them as a real one.
        const QString shown = dir.path() + QLatin1Char('/') + c.shown;
        EXPECT_EQ(messages.messages()[0].text,
                  QStringLiteral("Unable to save ") + shown + QStringLiteral("\r\n") + shown +
                      QStringLiteral(": the set cannot be saved under this name: its main file lists the set's files "
                                     "one to a line, by their full paths, and the path holds a line break (") +
                      QLatin1String(c.breaks) +
                      QStringLiteral("), which would split that list: the set would not open again. Nothing was "
                                     "written. Save the network under a name and in a folder without such characters "
                                     "(File > Save As), or rename the folder."));
        EXPECT_EQ(messages.messages()[0].text.split(QStringLiteral("\r\n")).size(), 2);
        EXPECT_EQ(messages.messages()[0].text.count(QLatin1Char('\r')), 1);
        EXPECT_EQ(messages.messages()[0].text.count(QLatin1Char('\n')), 1);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_EQ(state().ProjectFile, QString());
        EXPECT_TRUE(state().NetworkModified);
    }
}

// A file listed from another folder, of a set whose save there was stopped unfinished,
// is never read as if it were whole: the open names it and the set to open first; once
// that set is opened (its save finished), the file is read.
TEST_F(TextSetOnDisk, AListedFileOfAnotherSetWhoseSaveStoppedIsNotRead) {
    if (runAsKilledSaver()) return;
    const QString other = file(QStringLiteral("Other team"));
    const QString mine = file(QStringLiteral("Mine"));
    ASSERT_TRUE(QDir().mkpath(other) && QDir().mkpath(mine));
    const QString otherPath = other + QStringLiteral("/Club B.csv");
    const QString myPath = mine + QStringLiteral("/Club A.csv");
    QString error;
    makeGeneration(4);
    ASSERT_TRUE(WriteTextNetworkSet(otherPath, QLatin1Char(','), error)) << qPrintable(error);
    makeGeneration(2);
    ASSERT_TRUE(WriteTextNetworkSet(myPath, QLatin1Char(','), error)) << qPrintable(error);
    // My set takes its units from the other set.
    QFile::remove(mine + QStringLiteral("/Club A_Unit.csv"));
    QByteArray main = testsupport::ReadFile(myPath);
    main.replace(QFile::encodeName(mine + QStringLiteral("/Club A_Unit.csv")), QFile::encodeName(other + QStringLiteral("/Club B_Unit.csv")));
    testsupport::WriteFile(myPath, main);
    MessageCapture messages;
    ASSERT_EQ(LoadTextNetworkSet(myPath).outcome, LoadOutcome::Loaded);   // the ordinary case is let through
    EXPECT_EQ(state().units[1].name.trimmed(), QStringLiteral("g4 u1"));

    killSaveAt(otherPath, 6, 1, QStringLiteral("AListedFileOfAnotherSetWhoseSaveStoppedIsNotRead"));
    const std::map<QString, QByteArray> before = folderBytes(other);
    makeGeneration(7);
    EXPECT_EQ(LoadTextNetworkSet(myPath).outcome, LoadOutcome::Failed);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString told = messages.messages()[0].text;
    EXPECT_TRUE(told.contains(other + QStringLiteral("/Club B_Unit.csv"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(TextSetJournalPath(otherPath))) << qPrintable(told);
    std::string why;
    EXPECT_EQ(openedGeneration(why), 7) << why;   // the open network stays
    EXPECT_TRUE(folderBytes(other) == before);

    ASSERT_EQ(LoadTextNetworkSet(otherPath).outcome, LoadOutcome::Loaded);
    ASSERT_EQ(LoadTextNetworkSet(myPath).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(state().units[1].name.trimmed(), QStringLiteral("g6 u1"));
    EXPECT_EQ(state().nets[1].name.trimmed(), QStringLiteral("g2 net"));
    EXPECT_EQ(messages.messages().size(), 1u);
}

// A save or an open that waits for another program's save of the set shows so on the
// status line, lets the window paint, and Stop ends the wait: the save writes nothing
// and keeps the network as the user has it, the open keeps the open network, and
// neither says more. Once the other save is done, the save goes through.
TEST_F(TextSetOnDisk, AWaitForAnotherSaveShowsKeepsPaintingAndStops) {
    const QString path = file(QStringLiteral("Busy net.csv"));
    makeGeneration(1);
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    const std::map<QString, QByteArray> before = folderBytes(dir.path());
    // The other program's save: the set's lock, held alone.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);

    struct Painted : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } window;
    window.resize(200, 100);
    window.show();
    separatorAnswer = QStringLiteral(",");
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "save" : "open");
        makeGeneration(saving ? 8 : 9);
        state().NetworkModified = true;
        const int paintsBefore = window.paints;
        bool waitShown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            waitShown = waitShown || taskState().StatusText.contains(QStringLiteral("Busy net.csv: waiting for another save in its folder"));
            window.update();
            if (waitShown && window.paints > paintsBefore + 2) StopTask();
        });
        poll.start(20);
        QElapsedTimer clock;
        clock.start();
        MessageCapture messages;
        if (saving) EXPECT_FALSE(SaveNetwork(path));
        else EXPECT_NE(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
        poll.stop();
        // Well before the wait would have ended by itself (30 s, with a message).
        EXPECT_LT(clock.elapsed(), 25000);
        EXPECT_TRUE(waitShown);
        EXPECT_GT(window.paints, paintsBefore + 2);
        EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.messages()[0].text);
        EXPECT_FALSE(TaskOpen());
        std::string why;
        EXPECT_EQ(openedGeneration(why), saving ? 8 : 9) << why;
        EXPECT_TRUE(state().NetworkModified);
        EXPECT_TRUE(folderBytes(dir.path()) == before);
    }
    ::close(folder);
    MessageCapture messages;
    ASSERT_TRUE(SaveNetwork(path));
    ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
    std::string why;
    EXPECT_EQ(openedGeneration(why), 9) << why;
    EXPECT_TRUE(messages.messages().empty());
}

// A journal that cannot be used, left after a save was killed: the message says which
// files come from which save and offers only ways to one whole set. With every staged
// file still waiting (killed before any rename) or none (killed after the last), the
// files are of one save and deleting the journal opens it; killed in the middle, the
// files come from two saves and deleting the journal is not offered. A journal whose
// names were swapped is named as such. Nothing is changed by any of these opens.
TEST_F(TextSetOnDisk, AJournalThatCannotBeUsedIsToldWithWhereEachFileComesFrom) {
    if (runAsKilledSaver()) return;
    const auto cut = [](const QString& journal) {
        const QByteArray text = testsupport::ReadFile(journal);
        testsupport::WriteFile(journal, text.left(text.size() / 2));
    };
    const auto swap = [](const QString& journal) {
        QByteArray text = testsupport::ReadFile(journal);
        text.replace("_Unit.csv ", "_TEMP ").replace("_System.csv ", "_Unit.csv ").replace("_TEMP ", "_System.csv ");
        testsupport::WriteFile(journal, text);
    };
    struct Case {
        const char* what;
        int step;
        std::function<void(const QString&)> spoil;
        const char* told;
        bool deleteOffered;
        int generationAfterDelete;   // opened once the journal is deleted as told
    };
    const std::vector<Case> cases = {
        {"cut, killed before any rename", 0, cut, "no file was replaced", true, 1},
        {"cut, killed after the last rename", 5, cut, "No file a stopped save wrote waits", true, 2},
        {"cut, killed after two renames", 2, cut, "come from two saves", false, 0},
        {"names swapped", 0, swap, "swapped", true, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString folder = file(QStringLiteral("case %1").arg(ArgText(i)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/R\u00E9seau (A&B).csv");
        const QString journal = TextSetJournalPath(path);
        makeGeneration(1);
        QString error;
        ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
        killSaveAt(path, 2, c.step, QStringLiteral("AJournalThatCannotBeUsedIsToldWithWhereEachFileComesFrom"));
        c.spoil(journal);
        const std::map<QString, QByteArray> before = folderBytes(folder);
        makeGeneration(7);
        MessageCapture messages;
        EXPECT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Failed);
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString told = messages.messages()[0].text;
        EXPECT_TRUE(told.contains(QLatin1String(c.told))) << qPrintable(told);
        EXPECT_EQ(told.contains(QStringLiteral("delete ") + journal), c.deleteOffered) << qPrintable(told);
        EXPECT_TRUE(folderBytes(folder) == before);
        std::string why;
        EXPECT_EQ(openedGeneration(why), 7) << why;
        if (!c.deleteOffered) {
            // Every file is named with the save it comes from.
            for (const QString& member : TextSetMemberNames(path))
                EXPECT_TRUE(told.contains(folder + QLatin1Char('/') + member)) << qPrintable(member);
            continue;
        }
        ASSERT_TRUE(QFile::remove(journal));
        ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
        EXPECT_EQ(openedGeneration(why), c.generationAfterDelete) << why;
        EXPECT_EQ(messages.messages().size(), 1u);
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------- names as bytes

QByteArray readNative(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

bool nativeFileExists(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::set<QByteArray> nativeEntriesOf(const QByteArray& folder) {
    std::set<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// The paths the main file lists under "$Include", as the bytes between the
// quotes of each line.
QList<QByteArray> includeLines(const QByteArray& mainFile) {
    QList<QByteArray> listed;
    bool inList = false;
    for (QByteArray line : mainFile.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.startsWith("\"$")) {
            inList = line == "\"$Include\"";
            continue;
        }
        if (!inList || line.size() < 2) continue;
        listed << line.mid(1, line.size() - 2).replace("\"\"", "\"");
    }
    return listed;
}

const std::array<QByteArray, 4> kMemberSuffixes = {"_Network.csv", "_Unit.csv", "_System.csv", "_NetData.csv"};

} // namespace

// Sets whose folder and name are in every encoding a system may leave them
// in (ASCII, UTF-8, code page 1252, 1251 and 932, a name mixing UTF-8 and a
// code page, a UTF-8 folder holding a code-page name and the reverse), each
// opened by its own path, through the alias folder of its folder (as the
// file dialog opens it), and with only its main file copied to another
// folder. Saved twice, every "$Include" line names an existing file by its
// very bytes (the set's own, beside the main file that was saved), nothing
// else is written beside the set, and the set reopens from exactly the files
// listed, without a word.
TEST_F(TextSetOnDisk, EveryListedPathNamesItsFileByItsBytesInEveryEncoding) {
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const struct {
        const char* what;
        QByteArray folder, name;
    } cases[] = {
        {"ASCII", "plain", "plan"},
        {"UTF-8 folder and name", "Donn\xC3\xA9" "es", "R\xC3\xA9seau"},
        {"code-page name", "plain", "R\xE9seau"},
        {"code-page folder", "D\xE9p", "plan"},
        {"1251 name", "plain", "\xF1\xE5\xF2\xFC"},
        {"932 name", "plain", "\x83\x6C\x83\x62\x83\x67"},
        {"name mixing UTF-8 and a code page", "plain", "Caf\xC3\xA9-R\xE9seau"},
        {"UTF-8 folder, code-page name", "Donn\xC3\xA9" "es", "R\xE9seau"},
        {"code-page folder, UTF-8 name", "D\xE9p", "R\xC3\xA9seau"},
        {"Cyrillic UTF-8 folder, code-page name", "\xD1\x81\xD0\xB5\xD1\x82\xD1\x8C", "R\xE9seau"},
        {"CJK UTF-8 folder, 1251 name", "\xE3\x83\x8D\xE3\x83\x83\xE3\x83\x88", "\xF1\xE5\xF2\xFC"},
        {"1251 folder, 932 name", "\xF1\xE5\xF2\xFC", "\x83\x6C\x83\x62\x83\x67"},
    };
    enum class Way { Direct, AliasFolder, MainMoved };
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    // Qt cannot see names that are not UTF-8 to remove them with the folder.
    const auto removeAll = qScopeGuard([&root] { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(root)}); });
    int n = 0;
    for (const auto& c : cases) {
        for (const Way way : {Way::Direct, Way::AliasFolder, Way::MainMoved}) {
            SCOPED_TRACE(std::string(c.what) +
                         (way == Way::Direct ? ", opened by its path" : way == Way::AliasFolder ? ", through the alias folder" : ", main file moved"));
            // A folder of its own for each run: "<n>/<folder>/<name>.csv" and its four files.
            const QByteArray top = root + '/' + QByteArray::number(++n);
            const QByteArray folder = top + '/' + c.folder;
            ASSERT_EQ(::mkdir(top.constData(), 0700), 0);
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
            const QByteArray mainNative = folder + '/' + c.name + ".csv";
            // The set as a save through the alias folder writes it, onto
            // files that bear its names.
            for (const QByteArray& suffix : {QByteArray(".csv"), kMemberSuffixes[0], kMemberSuffixes[1],
                                             kMemberSuffixes[2], kMemberSuffixes[3]}) {
                const int fd = ::open((folder + '/' + c.name + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                ASSERT_GE(fd, 0);
                ::close(fd);
            }
            std::array<QString, 4> members;
            for (std::size_t k = 0; k < 4; ++k)
                members[k] = platform::SpellablePath(folder + '/' + c.name + kMemberSuffixes[k]);
            makeGeneration(1);
            QString error;
            ASSERT_TRUE(WriteTextNetworkSet(platform::SpellablePath(mainNative), QLatin1Char(','), error, nullptr, members))
                << qPrintable(error);
            // A name no alias is needed for beside it, so that its folder has an alias folder.
            const int stray = ::open((folder + "/note \xFF.txt").constData(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(stray, 0);
            ::close(stray);

            QByteArray setFolder = folder;   // where the set that is opened has its main file
            QString opened;
            switch (way) {
            case Way::Direct: opened = platform::SpellablePath(mainNative); break;
            case Way::AliasFolder: {
                const QString alias = platform::AliasFolderFor(platform::SpellablePath(folder));
                ASSERT_FALSE(alias.isEmpty());
                opened = alias + QLatin1Char('/') + platform::SpelledName(c.name + ".csv");
                break;
            }
            case Way::MainMoved: {
                setFolder = top + "/moved";
                ASSERT_EQ(::mkdir(setFolder.constData(), 0700), 0);
                const QByteArray bytes = readNative(mainNative);
                const int fd = ::open((setFolder + '/' + c.name + ".csv").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
                ::close(fd);
                opened = platform::SpellablePath(setFolder + '/' + c.name + ".csv");
                break;
            }
            }
            ASSERT_FALSE(opened.isEmpty());
            const std::set<QByteArray> before = nativeEntriesOf(folder);
            makeGeneration(7);
            {
                MessageCapture messages;
                LoadNetwork(opened);
                for (const auto& m : messages.messages()) ADD_FAILURE() << "said on opening: " << m.text.toStdString();
                std::string why;
                EXPECT_EQ(openedGeneration(why), 1) << why;
            }
            for (int save = 2; save <= 3; ++save) {
                SCOPED_TRACE(save);
                makeGeneration(save);
                MessageCapture messages;
                ASSERT_TRUE(SaveNetwork(state().ProjectFile));
                for (const auto& m : messages.messages()) ADD_FAILURE() << "said on saving: " << m.text.toStdString();
                const QList<QByteArray> listed = includeLines(readNative(setFolder + '/' + c.name + ".csv"));
                ASSERT_EQ(listed.size(), 4) << readNative(setFolder + '/' + c.name + ".csv").toStdString();
                for (std::size_t k = 0; k < 4; ++k) {
                    EXPECT_EQ(listed[qsizetype(k)], setFolder + '/' + c.name + kMemberSuffixes[k]);
                    EXPECT_TRUE(nativeFileExists(listed[qsizetype(k)])) << listed[qsizetype(k)].toStdString();
                }
            }
            std::set<QByteArray> set{c.name + ".csv"};
            for (const QByteArray& suffix : kMemberSuffixes) set.insert(c.name + suffix);
            if (way == Way::MainMoved) {
                EXPECT_EQ(nativeEntriesOf(setFolder), set);
                EXPECT_EQ(nativeEntriesOf(folder), before) << "the set the copy came from was changed";
            } else {
                set.insert("note \xFF.txt");
                EXPECT_EQ(nativeEntriesOf(folder), set);
            }
            // The main file alone copied once more, to a folder of its own:
            // it reads the files its list names, where they are.
            const QByteArray copyFolder = top + "/copy";
            ASSERT_EQ(::mkdir(copyFolder.constData(), 0700), 0);
            const QByteArray copy = copyFolder + '/' + c.name + ".csv";
            const QByteArray mainBytes = readNative(setFolder + '/' + c.name + ".csv");
            const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, mainBytes.constData(), size_t(mainBytes.size())), mainBytes.size());
            ::close(fd);
            for (const QString& path : {state().ProjectFile, platform::SpellablePath(copy)}) {
                makeGeneration(7);
                MessageCapture messages;
                LoadNetwork(path);
                for (const auto& m : messages.messages()) ADD_FAILURE() << "said on reopening: " << m.text.toStdString();
                std::string why;
                EXPECT_EQ(openedGeneration(why), 3) << why;
            }
        }
    }
}

// A save of the set killed at each of its steps, the writing of each staged
// file included, leaves what it leaves; the next open reads the set whole and
// leaves the set's five files alone in its folder: no staged file, no
// temporary file of one, no journal.
TEST_F(TextSetOnDisk, TheOpenAfterAKilledSaveLeavesNoTemporaryFile) {
    if (qEnvironmentVariableIsSet("VLT_SET_FILE_STEP_KILL")) {
        const QStringList how = qEnvironmentVariable("VLT_SET_FILE_STEP_KILL").split(QLatin1Char('|'));
        ASSERT_EQ(how.size(), 2);
        makeGeneration(2);
        const int at = how[1].toInt();
        int seen = 0;
        platform::SetSaveStepWatcher([&seen, at](const QString&) {
            if (++seen == at) ::raise(SIGKILL);
        });
        platform::SetFileSetSaveStepHook([&seen, at](int) {
            if (++seen == at) ::raise(SIGKILL);
        });
        QString error;
        WriteTextNetworkSet(how[0], QLatin1Char(','), error);
        std::printf("steps: %d\n", seen);   // the save ran through: no step left to kill at
        return;
    }
    // The set in a folder of its own; the savers' own temporary folders,
    // which their kill leaves, in another, gone with this test's.
    const QString folder = file(QStringLiteral("set"));
    const QString savers = file(QStringLiteral("savers"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(savers));
    const QString path = folder + QStringLiteral("/Club.csv");
    makeGeneration(1);
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    const QStringList set = {"Club.csv", "Club_NetData.csv", "Club_Network.csv", "Club_System.csv", "Club_Unit.csv"};
    bool ranThrough = false;
    int kills = 0;
    for (int step = 1; step <= 64 && !ranThrough; ++step) {
        SCOPED_TRACE(step);
        QProcess saver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLT_SET_FILE_STEP_KILL"), path + QStringLiteral("|%1").arg(step));
        env.insert(QStringLiteral("TMPDIR"), savers);
        saver.setProcessEnvironment(env);
        saver.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TextSetOnDisk.TheOpenAfterAKilledSaveLeavesNoTemporaryFile")});
        ASSERT_TRUE(saver.waitForStarted());
        const bool ended = saver.waitForFinished(120000);
        if (!ended) {
            saver.kill();
            saver.waitForFinished();
        }
        ASSERT_TRUE(ended);
        ranThrough = saver.exitStatus() == QProcess::NormalExit;
        if (!ranThrough) ++kills;
        MessageCapture messages;
        ASSERT_EQ(LoadTextNetworkSet(path).outcome, LoadOutcome::Loaded);
        for (const auto& m : messages.messages()) ADD_FAILURE() << "said: " << m.text.toStdString();
        std::string why;
        EXPECT_GE(openedGeneration(why), 1) << why;
        EXPECT_EQ(entriesOf(folder), set);
        // Back to the first generation for the next kill.
        makeGeneration(1);
        ASSERT_TRUE(WriteTextNetworkSet(path, QLatin1Char(','), error)) << qPrintable(error);
    }
    EXPECT_TRUE(ranThrough);
    EXPECT_GE(kills, 10);   // the staged files' temporary files and each rename were reached
}

namespace {

// How a test opens a set whose folder or name may be in bytes Qt cannot
// spell: by the path Qt is given for it, or through the alias folder of its
// folder, as the file dialog shows it.
enum class OpenedBy { Path, AliasFolder };

QString spelledPathOf(const QByteArray& folder, const QByteArray& name, OpenedBy way) {
    if (way == OpenedBy::Path) return platform::SpellablePath(folder + '/' + name);
    const QString alias = platform::AliasFolderFor(platform::SpellablePath(folder));
    return alias.isEmpty() ? QString() : alias + QLatin1Char('/') + platform::SpelledName(name);
}

} // namespace

// A save killed at each of its steps, of a set whose name (and folder) is in
// bytes Qt cannot spell: code page 1252, 1251, 932, a name mixing UTF-8 and
// a code page, a code-page folder. Opened by its path or through the alias
// folder of its folder, saved, killed, opened once more: a save killed once
// its journal is written is finished (its network opens), one killed before
// leaves the set before it; either way without a word, and only the set's
// five files stay beside the note that made the alias folder. The journal
// bears the main file's own bytes.
TEST_F(TextSetOnDisk, ASaveKilledAtEachStepFinishesBySetBytesInEveryEncoding) {
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The saver: "<folder hex>|<main file's name hex>|<way>|<staged write to kill at, or 0>|<step to kill at>".
    if (qEnvironmentVariableIsSet("VLT_SET_BYTES_KILL")) {
        const QList<QByteArray> how = qgetenv("VLT_SET_BYTES_KILL").split('|');
        ASSERT_EQ(how.size(), 5);
        const QString path = spelledPathOf(QByteArray::fromHex(how[0]), QByteArray::fromHex(how[1]),
                                           how[2] == "alias" ? OpenedBy::AliasFolder : OpenedBy::Path);
        ASSERT_FALSE(path.isEmpty());
        const int write = how[3].toInt(), step = how[4].toInt();
        int writes = 0;
        platform::SetSaveStepWatcher([&writes, write](const QString&) {
            if (++writes == write) ::raise(SIGKILL);
        });
        platform::SetFileSetSaveStepHook([write, step](int at) {
            if (write == 0 && at == step) ::raise(SIGKILL);
        });
        makeGeneration(2);
        QString error;
        WriteTextNetworkSet(path, QLatin1Char(','), error);
        std::fprintf(stderr, "saved without being killed: %s\n", qPrintable(error));
        return;
    }
    const struct {
        const char* what;
        QByteArray folder, name;
    } cases[] = {
        {"ASCII", "plain", "plan"},
        {"code-page name", "plain", "R\xE9seau"},
        {"1251 name", "plain", "\xF1\xE5\xF2\xFC"},
        {"932 name", "plain", "\x83\x6C\x83\x62\x83\x67"},
        {"name mixing UTF-8 and a code page", "plain", "Caf\xC3\xA9-R\xE9seau"},
        {"code-page folder and name", "D\xE9p", "R\xE9seau"},
    };
    const struct {
        int write;   // the staged write killed while its file is not yet in place (0: none)
        int step;    // else the step after the journal
        int opened;  // the generation the next open finds
        bool earlierJournalName = false;   // the journal named as an earlier version named it
    } kills[] = {
        {2, 0, 1},   // one member staged, the next one's temporary file written
        {6, 0, 1},   // every member staged, the journal's temporary file written
        {0, 0, 2}, {0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 2}, {0, 5, 2},
        {0, 2, 2, true},
    };
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    // Qt cannot see names that are not UTF-8 to remove them with the folder.
    const auto removeAll =
        qScopeGuard([&root] { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(root)}); });
    const QByteArray note = "note \xFF.txt";   // a name that needs an alias folder, in every set's folder
    int n = 0;
    for (const auto& c : cases) {
        for (const OpenedBy way : {OpenedBy::Path, OpenedBy::AliasFolder}) {
            for (const auto& kill : kills) {
                SCOPED_TRACE(std::string(c.what) + (way == OpenedBy::Path ? ", by its path" : ", through the alias folder") +
                             ", write " + std::to_string(kill.write) + ", step " + std::to_string(kill.step) +
                             (kill.earlierJournalName ? ", journal named by the alias's spelling" : ""));
                const QByteArray top = root + '/' + QByteArray::number(++n);
                const QByteArray folder = top + '/' + c.folder;
                ASSERT_EQ(::mkdir(top.constData(), 0700), 0);
                ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
                const int stray = ::open((folder + '/' + note).constData(), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE(stray, 0);
                ::close(stray);
                const QByteArray mainName = c.name + ".csv";
                std::set<QByteArray> set{mainName, note};
                for (const QByteArray& suffix : kMemberSuffixes) set.insert(c.name + suffix);
                // The first save, then the set opened as the user opens it.
                makeGeneration(1);
                QString error;
                ASSERT_TRUE(WriteTextNetworkSet(platform::SpellablePath(folder + '/' + mainName), QLatin1Char(','), error))
                    << qPrintable(error);
                ASSERT_EQ(nativeEntriesOf(folder), set);
                const QString opened = spelledPathOf(folder, mainName, way);
                ASSERT_FALSE(opened.isEmpty());

                QProcess saver;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("VLT_SET_BYTES_KILL"),
                           QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(QString::fromLatin1(folder.toHex()), QString::fromLatin1(mainName.toHex()),
                                    way == OpenedBy::AliasFolder ? QStringLiteral("alias") : QStringLiteral("path"),
                                    ArgText(kill.write), ArgText(kill.step)));
                saver.setProcessEnvironment(env);
                saver.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=TextSetOnDisk.ASaveKilledAtEachStepFinishesBySetBytesInEveryEncoding")});
                const auto ended = qScopeGuard([&saver] {
                    if (saver.state() != QProcess::NotRunning) {
                        saver.kill();
                        saver.waitForFinished();
                    }
                });
                ASSERT_TRUE(saver.waitForStarted());
                ASSERT_TRUE(saver.waitForFinished(120000));
                ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit)
                    << "the save was not killed: " << saver.readAllStandardError().toStdString();
                // Killed after its journal: the journal bears the main file's bytes.
                if (kill.write == 0) EXPECT_TRUE(nativeEntriesOf(folder).count(mainName + ".journal"));
                // An earlier version named it by the UTF-8 of the alias's spelling.
                const QByteArray earlier = QFile::encodeName(platform::SpelledName(mainName)) + ".journal";
                if (kill.earlierJournalName && earlier != mainName + ".journal")
                    ASSERT_EQ(::rename((folder + '/' + mainName + ".journal").constData(), (folder + '/' + earlier).constData()), 0);

                makeGeneration(7);
                MessageCapture messages;
                LoadNetwork(opened);
                for (const auto& m : messages.messages()) ADD_FAILURE() << "said on opening: " << m.text.toStdString();
                std::string why;
                EXPECT_EQ(openedGeneration(why), kill.opened) << why;
                EXPECT_EQ(nativeEntriesOf(folder), set);
            }
        }
    }
}

namespace {

// A new empty file at the native path.
void makeNativeFile(const QByteArray& path, const QByteArray& bytes = {}) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.toStdString();
    if (!bytes.isEmpty()) ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Folders in the encodings an older system leaves them in: Latin-1 (code
// page 1252), 1251 and Shift-JIS (932) with a trail byte 5C, which is "\"
// in ASCII.
const struct {
    const char* what;
    QByteArray folder;
} kCodePageFolders[] = {
    {"Latin-1 folder", "Cartes \xE9t\xE9"},
    {"1251 folder", "\xE2\xFB\xF8\xEA\xE0"},
    {"Shift-JIS folder with a trail byte 5C", "\x95\x5C\x8E\xA6"},
};

} // namespace

// A map, a picture and a clutter-height file opened through the alias
// folders of folders in code pages, the network then saved as a set and as
// a binary file: neither file holds the alias root anywhere, each holds the
// real paths in their own bytes, and reading them back (as the next run
// does) gives paths that lead to the same files.
TEST_F(TextSetOnDisk, MapPictureAndClutterFilesOfAnAliasFolderAreSavedByTheirRealPaths) {
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const auto removeAll = qScopeGuard([&root] { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(root)}); });
    separatorAnswer = QStringLiteral(",");
    int n = 0;
    for (const auto& c : kCodePageFolders) {
        SCOPED_TRACE(c.what);
        const QByteArray folder = root + '/' + QByteArray::number(++n) + '/' + c.folder;
        ASSERT_EQ(::mkdir((root + '/' + QByteArray::number(n)).constData(), 0700), 0);
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        const QByteArray map = folder + "/m.map", picture = folder + "/p.png", land = folder + "/land.dat";
        for (const QByteArray& file : {map, picture, land}) ASSERT_NO_FATAL_FAILURE(makeNativeFile(file));
        const QString aliasMap = platform::SpellablePath(map), aliasPicture = platform::SpellablePath(picture),
                      aliasLand = platform::SpellablePath(land);
        ASSERT_TRUE(platform::IsInAliasFolder(aliasMap));
        ReDimNetwork(1, 3, 1);
        CurrentMapFile() = aliasMap;
        neighbours().networkPictureFiles = [aliasPicture] { return QStringList{aliasPicture}; };
        neighbours().landHeightFile = [aliasLand] { return aliasLand; };

        const QString set = file(QStringLiteral("net%1.csv").arg(n)), binary = file(QStringLiteral("net%1.net").arg(n));
        {
            MessageCapture messages;
            ASSERT_TRUE(SaveNetwork(set));
            ASSERT_TRUE(SaveNetwork(binary));
            EXPECT_TRUE(messages.messages().empty()) << messages.messages().front().text.toStdString();
        }
        for (const QString& saved : {set, binary}) {
            const QByteArray bytes = testsupport::ReadFile(saved);
            EXPECT_FALSE(bytes.contains("velatra-names-")) << saved.toStdString();
            for (const QByteArray& real : {map, picture, land})
                EXPECT_TRUE(bytes.contains(real)) << saved.toStdString() << " lacks " << real.toStdString();
        }

        NetworkFileContent fromSet;
        fromSet.tables = static_cast<const NetworkTables&>(state());
        const TextSetReadResult read = ReadTextNetworkSet(set, DiskTextSetSource(), fromSet);
        ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << read.error.toStdString();
        NetworkFileContent fromBinary;
        QString error;
        ASSERT_TRUE(DecodeNetworkFile(testsupport::ReadFile(binary), binary, fromBinary, error)) << error.toStdString();
        ResolveStoredPaths(fromBinary);
        for (const auto& [what, mapRead, pictures, landRead] :
             {std::tuple{"set", fromSet.settings.mapFile, read.pictures, fromSet.settings.landHeightFile},
              std::tuple{"binary file", fromBinary.settings.mapFile, fromBinary.settings.pictures,
                         fromBinary.settings.landHeightFile}}) {
            SCOPED_TRACE(what);
            EXPECT_EQ(platform::NativePath(mapRead), map);
            ASSERT_EQ(pictures.size(), 1);
            EXPECT_EQ(platform::NativePath(pictures[0]), picture);
            EXPECT_EQ(platform::NativePath(landRead), land);
            EXPECT_TRUE(QFileInfo(mapRead).isFile()) << mapRead.toStdString();
        }
    }
}

// Windows lists in a set: members listed by paths of another machine, in
// code page 1252 or UTF-8, with "\" or "/", whose folders and names hold
// letters beyond ASCII, each member standing beside the main file under the
// last part of its listed name (in its own bytes where it is in 1252). Each
// set opens with the files beside it, and says nothing of them: the list
// names a set moved whole.
TEST_F(TextSetOnDisk, AWindowsListFindsItsMembersBesideTheMainFileByTheirLastNamePart) {
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const auto removeAll = qScopeGuard([&root] { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(root)}); });
    const struct {
        const char* what;
        QByteArray listedFolder;   // as the list gives it, in its encoding
        QByteArray memberName;     // the unit file's name, as listed and as it lies beside the main file
    } cases[] = {
        {"1252 folder, \\", "C:\\Donn\xE9" "es\\", "Team_Unit.csv"},
        {"1252 name, \\", "C:\\Data\\", "\xC9quipe_Unit.csv"},
        {"1252 folder and name, /", "/home/olivier/Donn\xE9" "es/", "\xC9quipe_Unit.csv"},
        {"UTF-8 folder, \\", "C:\\Donn\xC3\xA9" "es\\", "Team_Unit.csv"},
        {"UTF-8 folder and name, \\", "C:\\Donn\xC3\xA9" "es\\", "\xC3\x89quipe_Unit.csv"},
        {"ASCII folder, \\", "C:\\Data\\", "Team_Unit.csv"},
        {"1252 folder, / moved set", "/gone/R\xE9seau/", "Team_Unit.csv"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray folder = root + '/' + QByteArray::number(++n);
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        // The set's own name is another: only the list leads to the members.
        const QByteArray units = "\"$Unit\"\r\n\"Unit ID\",\"Unit name\",\"Enabled\",\"Latitude\",\"Longitude\","
                                 "\"Elevation\",\"Icon\",\"Forecolor\",\"Style\",\"Backcolor\",\"Text\",\"Locked\"\r\n"
                                 "\"1\",\"Summit\",\"1\",\"45.5\",\"7.25\",\"812\",\"0\",\"0\",\"0\",\"FFFFFF\",\"\",\"0\"\r\n";
        const QByteArray nets = "\"$Net\"\r\n\"Nbr nets\",\"Nbr units\",\"Nbr systems\"\r\n\"1\",\"1\",\"1\"\r\n";
        ASSERT_NO_FATAL_FAILURE(makeNativeFile(folder + "/Net_Network.csv", "\"Velatra\"\r\n" + nets));
        ASSERT_NO_FATAL_FAILURE(makeNativeFile(folder + '/' + c.memberName, "\"Velatra\"\r\n" + units));
        const QByteArray main = "\"Velatra\"\r\n\"$Version\"\r\n\"4000\"\r\n\",\"\r\n\"$Map\"\r\n\"\"\r\n\"$Include\"\r\n\"" +
                                c.listedFolder + "Net_Network.csv\"\r\n\"" + c.listedFolder + c.memberName + "\"\r\n";
        ASSERT_NO_FATAL_FAILURE(makeNativeFile(folder + "/plan.csv", main));
        const QString mainPath = platform::SpellablePath(folder + "/plan.csv");
        NetworkFileContent content;
        content.tables = static_cast<const NetworkTables&>(state());
        const TextSetReadResult read = ReadTextNetworkSet(mainPath, DiskTextSetSource(), content);
        ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << read.error.toStdString();
        ASSERT_EQ(read.filesRead.size(), 3) << read.filesRead.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(platform::NativePath(read.filesRead[2]), folder + '/' + c.memberName);
        EXPECT_EQ(content.tables.units[1].name.trimmed(), QStringLiteral("Summit"));
        EXPECT_TRUE(read.readInPlaceOfListed.empty()) << read.readInPlaceOfListed.front().listed.toStdString();
    }
}

// Two sets whose names read alike, "R\xE9seau.csv" in code page 1252 and
// "Réseau.csv" in UTF-8, beside each other, the first half-saved by the
// earlier version (its journal named "Réseau.csv.journal", the UTF-8 set's
// journal name). The UTF-8 set opens as it is, without a word about the
// other's journal, which stays; the 1252 set then finishes its own save.
TEST_F(TextSetOnDisk, AnotherSetsJournalUnderThisSetsJournalNameNeitherBlocksNorAdvises) {
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    const auto removeAll = qScopeGuard([&root] { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(root)}); });
    separatorAnswer = QStringLiteral(",");
    const QByteArray folder = root + "/both";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray latin = "R\xE9seau", utf8 = "R\xC3\xA9seau";
    // The UTF-8 set, whole, of generation 4.
    makeGeneration(4);
    QString error;
    ASSERT_TRUE(WriteTextNetworkSet(QFile::decodeName(folder + '/' + utf8 + ".csv"), QLatin1Char(','), error)) << qPrintable(error);
    // The 1252 set of generation 1, its next save (2) killed once its
    // journal is written, by the saver of the kill test.
    makeGeneration(1);
    const QString latinMain = platform::SpellablePath(folder + '/' + latin + ".csv");
    ASSERT_TRUE(WriteTextNetworkSet(latinMain, QLatin1Char(','), error)) << qPrintable(error);
    QProcess saver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLT_SET_BYTES_KILL"), QStringLiteral("%1|%2|path|0|0")
                                                         .arg(QString::fromLatin1(folder.toHex()),
                                                              QString::fromLatin1(QByteArray(latin + ".csv").toHex())));
    saver.setProcessEnvironment(env);
    saver.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TextSetOnDisk.ASaveKilledAtEachStepFinishesBySetBytesInEveryEncoding")});
    const auto ended = qScopeGuard([&saver] {
        if (saver.state() != QProcess::NotRunning) {
            saver.kill();
            saver.waitForFinished();
        }
    });
    ASSERT_TRUE(saver.waitForStarted());
    ASSERT_TRUE(saver.waitForFinished(120000));
    ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << saver.readAllStandardError().toStdString();
    ASSERT_TRUE(nativeFileExists(folder + '/' + latin + ".csv.journal"));
    // As the earlier version named it.
    ASSERT_EQ(::rename((folder + '/' + latin + ".csv.journal").constData(), (folder + '/' + utf8 + ".csv.journal").constData()), 0);

    makeGeneration(7);
    {
        MessageCapture messages;
        LoadNetwork(QFile::decodeName(folder + '/' + utf8 + ".csv"));
        for (const auto& m : messages.messages()) ADD_FAILURE() << "said on opening the UTF-8 set: " << m.text.toStdString();
        std::string why;
        EXPECT_EQ(openedGeneration(why), 4) << why;
    }
    EXPECT_TRUE(nativeFileExists(folder + '/' + utf8 + ".csv.journal")) << "the other set's journal was taken";
    // Its save writes its own journal, the other set's going back under its own name first.
    makeGeneration(8);
    {
        MessageCapture messages;
        ASSERT_TRUE(SaveNetwork(state().ProjectFile));
        for (const auto& m : messages.messages()) ADD_FAILURE() << "said on saving the UTF-8 set: " << m.text.toStdString();
    }
    EXPECT_TRUE(nativeFileExists(folder + '/' + latin + ".csv.journal"));
    {
        MessageCapture messages;
        LoadNetwork(latinMain);
        for (const auto& m : messages.messages()) ADD_FAILURE() << "said on opening the 1252 set: " << m.text.toStdString();
        std::string why;
        EXPECT_EQ(openedGeneration(why), 2) << why;
    }
    EXPECT_FALSE(nativeFileExists(folder + '/' + utf8 + ".csv.journal"));
    EXPECT_FALSE(nativeFileExists(folder + '/' + latin + ".csv.journal"));
    {
        MessageCapture messages;
        LoadNetwork(QFile::decodeName(folder + '/' + utf8 + ".csv"));
        for (const auto& m : messages.messages()) ADD_FAILURE() << "said on reopening the UTF-8 set: " << m.text.toStdString();
        std::string why;
        EXPECT_EQ(openedGeneration(why), 8) << why;
    }
}

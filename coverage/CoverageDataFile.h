#pragma once
// The coverage data file: the result of a combined cartesian coverage plot
// as tab-separated text, one line per computed block, lines ending in CR LF.
//
//   Range <TAB> <width>dB <TAB> <reference>dBm
//   <kind> <TAB> <unit> <TAB> <name> <TAB> <lat> <TAB> <lon> <TAB> <ground>   one per unit of the net
//   Latitude <TAB> Longitude <TAB> Rx(dB) <TAB> Best unit
//   <lat> <TAB> <lon> <TAB> <level> <TAB> <best unit>                          one per block
//
// width: the drawn range in dB; reference: the received level in dBm at the
// From level, to which every level is relative (dB above From, negative
// below). Latitudes " 00.00000", longitudes " 000.00000" and levels " 000.0"
// hold one space in place of the sign of a number that is not negative, so
// that the columns align. Numbers are written with "."; the reader takes ","
// as well.
#include "coordinates/GeoTransforms.h"
#include "coverage/CombinedGrids.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace coverage {

inline constexpr char kDefaultCoverageDataName[] = "CoverageData.txt";

// " 45.50000", "-073.50000", "-12.5", " 012.3".
QString FormatDataLatitude(double latitude_deg);
QString FormatDataLongitude(double longitude_deg);
QString FormatDataGround(double ground_m);
// The level field of block code a: -a / 10 dB.
QString FormatDataLevel(std::int16_t a);

struct CoverageDataUnit {
    QString kind;   // "Mobile unit", "Fixed unit", "Not selected"
    int index = 0;
    QString name;   // trimmed
    double latitude_deg = 0;
    double longitude_deg = 0;
    double ground_m = 0;
};

// A selection on the picture: blocks whose top-left corner lies inside.
struct DataSelection {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool containsX(int x) const { return x >= left && x < right; }
    bool containsY(int y) const { return y >= top && y < bottom; }
};

struct CoverageDataContent {
    float rangeWidth_dB = 0;
    float reference_dBm = 0;
    std::vector<CoverageDataUnit> units;
    const CombinedGrids* grids = nullptr;
    BlockLayout layout;
    PictureGeoRef picture;
    std::optional<DataSelection> selection;
};

// Line 1, the unit lines and the column header.
QByteArray CoverageDataHead(const CoverageDataContent& content);
// Whether row r is written at all (the selection's rows), and its lines.
bool CoverageDataRowTaken(const CoverageDataContent& content, int r);
QByteArray CoverageDataRow(const CoverageDataContent& content, int r);

// The leading decimal number of the text once blanks and tabs are removed,
// "." the decimal point; none when it does not begin with one.
std::optional<double> LeadingNumber(const QString& text);

// Reading a coverage data file.
struct CoverageDataBlock {
    double latitude_deg = 0;
    double longitude_deg = 0;
    double level_dB = 0;
    int bestUnit = 0;
};

// Line 1: the range width in dB, or the reason it cannot be used.
struct RangeLine {
    double width_dB = 0;
    QString problem;   // "" when the width can be used
};
RangeLine ReadRangeLine(const QString& line);

enum class DataLineKind { Block, Other, Bad };
struct DataLine {
    DataLineKind kind = DataLineKind::Other;
    CoverageDataBlock block;
    QString problem;   // for Bad: what is wrong with it
};
// A line after line 1: a block line (it begins with a digit, a blank, a
// sign or a point), another line (units, column header, blank lines), or a
// block line that cannot be read.
DataLine ReadDataLine(const QString& line);

// The block code of a level read back, and the limits the replay colours it
// with: From at 0, To at the range width.
std::int16_t LevelCodeOf(double level_dB);
UnitLimits ReplayLimits(double width_dB);

} // namespace coverage

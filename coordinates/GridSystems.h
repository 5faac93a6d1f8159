#pragma once
// Selection of the second coordinate system: the Maidenhead locator ("QRA"),
// UTM, MGRS, or a user grid described by a grid definition file in the
// program folder (for example GEOSYS.DAT):
//   line 1  display name
//   line 2  semi-major axis, metres
//   line 3  semi-minor axis, metres
//   line 4  row offset, or row offset TAB false easting TAB false northing
// Lines after the fourth are ignored; "," counts as the decimal point.
#include "coordinates/CoordinateState.h"

#include <QString>

// Row offset of the MGRS letters for the WGS 84 ellipsoid the "MGRS" choice
// uses: its 100-kilometre rows are lettered from A at the equator in odd
// zones (from F in even zones), as the MGRS standard letters WGS 84 grids.
inline constexpr std::int16_t kMgrsRowOffset = 0;

// Selects the system by name and sets the grid values of coordinateState().
// An empty name becomes "QRA" (in the caller's variable too). "QRA", "UTM"
// and "MGRS" must match exactly; any other name is a file in the program
// folder whose first line becomes GridSystem. A file that cannot be opened or
// read to its fourth line, or whose row offset is no number, selects "QRA";
// the axes it gave stay in force. A file whose axes no earth ellipsoid has
// (ReadGridDefinition) selects "QRA" on the reset axes. Never fails outward.
void SetGridSystem(QString& name);
void SetGridSystem(const QString& name);

// What a grid definition file holds, as far as it could be read.
struct GridDefinition {
    QString displayName;
    GridParameters grid;   // reset values where the file gave none
    bool complete = false; // all four lines read and the row offset valid
    QString error;         // why it is not complete: names the file and the line
};

// Reads a grid definition file. Axes are refused where they are read, the
// reset axes taking their place and `error` naming the file, the line and
// the value: a semi-major axis outside 6 300 000 .. 6 400 000 m (0 excepted:
// a grid without an ellipsoid), a semi-minor axis outside that range or
// larger than the semi-major axis ("GEOSYS.DAT: line 3: expected a
// semi-minor axis of 6300000 to 6378137 m (at most the semi-major axis),
// found "1e30"", the line as written). A line without a leading number reads
// as 0, so no axis is ever NaN or infinite.
GridDefinition ReadGridDefinition(const QString& path);

#pragma once
// The place names of cities.dat for the city picker: rows of colour,
// latitude, longitude and name like a labels file. A file whose first line
// is the labels header (IsLabelsHeaderLine, the rule of every labels
// reader) holds east-positive longitudes, any other file west-positive ones
// (73.5 is 73.5 W), and the list's note says so. Rows of fewer than four fields are
// not places; a row whose latitude or longitude is not wholly a number is
// left out and named in the list's problem.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace overlays {

struct CityEntry {
    QString name;        // trimmed
    QString latText;     // the latitude as the file writes it
    double lat_deg = 0;
    double lon_deg = 0;  // east positive
};

struct CityList {
    std::vector<CityEntry> entries;   // in file order
    QString problem;                  // "" or why the file or a row could not be read
    QString note;                     // "" or that the file has no header (LabelsHeaderMissingNote)
    bool stopped = false;             // the reading was stopped: `entries` are the rows before
};

// Told the share of the file read (0 to 1) every few thousand rows; answers
// false to stop. A file of millions of places takes a while.
using CityProgress = std::function<bool(double fraction)>;

CityList ReadCityList(const QString& path, const CityProgress& progress = {});

// The picker's rows (CityRowText) in the order of its sorted list: by text,
// character code by character code, equal rows in file order. `entries` is
// put in the same order, so row i is entries[i]. One sort of the whole list:
// rows added one at a time to a sorted list cost time in the square of their
// number.
QStringList SortCityRows(std::vector<CityEntry>& entries);

// The picker's row: name, 100 blanks (pushing the numbers out of view), TAB,
// latitude text, TAB, longitude (a blank before a value that is not negative).
QString CityRowText(const CityEntry& entry);

} // namespace overlays

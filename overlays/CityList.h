#pragma once
// The place names of cities.dat for the city picker: rows of colour,
// latitude, longitude and name like a labels file. A file whose first line
// is the labels header (IsLabelsHeaderLine, the rule of every labels
// reader) holds east-positive longitudes, any other file west-positive ones
// (73.5 is 73.5 W), and the list's note says so. Rows of fewer than four fields are
// not places; a row whose latitude or longitude is not wholly a number is
// left out and named in the list's problem.
#include <QString>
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
};

CityList ReadCityList(const QString& path);

// The picker's row: name, 100 blanks (pushing the numbers out of view), TAB,
// latitude text, TAB, longitude (a blank before a value that is not negative).
QString CityRowText(const CityEntry& entry);

} // namespace overlays

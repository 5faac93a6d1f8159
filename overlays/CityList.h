#pragma once
// The place names of cities.dat for the city picker: rows of colour,
// latitude, longitude and name like a labels file. A file whose first line
// is the labels header (IsLabelsHeaderLine, the rule of every labels
// reader) holds east-positive longitudes, any other file west-positive ones
// (73.5 is 73.5 W), and the list's note says so. Rows of fewer than four fields are
// not places; a row whose latitude or longitude is not wholly a number is
// left out and named in the list's problem.
//
// A cities.dat may hold millions of places. They are kept compact: the
// names and latitude texts in character pools, a small fixed record per
// place, so that two million places take some hundred megabytes rather
// than a string object or two each. Pools and records are kept in blocks of
// a fixed size, never in one piece that grows: a piece of hundreds of
// megabytes that grows is copied whole each time it does, and the window
// would stand still while it is.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace overlays {

// One place, as a copy (the picker's click, tests).
struct CityEntry {
    QString name;        // trimmed
    QString latText;     // the latitude as the file writes it
    double lat_deg = 0;
    double lon_deg = 0;  // east positive
};

// The places in one pool. Row i is a place; SortCities puts them in the
// picker's order.
class CityTable {
public:
    std::size_t size() const { return m_count; }
    qsizetype count() const { return qsizetype(m_count); }
    bool empty() const { return m_count == 0; }
    QStringView name(qsizetype i) const;
    QStringView latText(qsizetype i) const;
    double lat_deg(qsizetype i) const { return place(i).lat_deg; }
    double lon_deg(qsizetype i) const { return place(i).lon_deg; }
    CityEntry operator[](qsizetype i) const;
    CityEntry back() const { return (*this)[count() - 1]; }

    void append(QStringView name, QStringView latText, double lat_deg, double lon_deg);
    // Places in the order of `order` (each index once). `step`, when given,
    // is told how many places were placed after each piece of them; when it
    // answers false the table is left as it was and the answer is false.
    bool reorder(std::span<const std::uint32_t> order, const std::function<bool(qsizetype placed)>& step = {});
    // Gives the memory back at once.
    void clear();

    // Range-for over copies: `for (const CityEntry& e : table)`.
    class Iterator {
    public:
        Iterator(const CityTable* t, qsizetype i) : m_t(t), m_i(i) {}
        CityEntry operator*() const { return (*m_t)[m_i]; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        const CityTable* m_t;
        qsizetype m_i;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count()}; }

private:
    struct Place {
        std::int32_t pool = 0;      // the pool holding the texts
        std::int32_t at = 0;        // the name's first character in it; the latitude text follows it
        std::int32_t nameLength = 0;
        std::int32_t latLength = 0;
        double lat_deg = 0;
        double lon_deg = 0;
    };
    static constexpr int kBlockShift = 16;   // places in a block: 65 536
    static constexpr std::size_t kBlockPlaces = std::size_t(1) << kBlockShift;
    const Place& place(qsizetype i) const {
        return m_blocks[std::size_t(i) >> kBlockShift][std::size_t(i) & (kBlockPlaces - 1)];
    }
    void push(const Place& p);

    std::vector<QString> m_pools;             // each filled up to the capacity it was made with
    std::vector<std::vector<Place>> m_blocks;   // each of kBlockPlaces places, the last one filling
    std::size_t m_count = 0;
};

struct CityList {
    CityTable entries;                // in file order until sorted
    QString problem;                  // "" or why the file or a row could not be read
    QString note;                     // "" or that the file has no header (LabelsHeaderMissingNote)
    bool stopped = false;             // the reading was stopped: `entries` are the rows before
};

// Told the share of the work done (0 to 1) often enough for a Stop to act
// within a fraction of a second; answers false to stop.
using CityProgress = std::function<bool(double fraction)>;

CityList ReadCityList(const QString& path, const CityProgress& progress = {});

// Puts the places in the order of the picker's sorted list: by row text
// (CityRowText), code unit by code unit, equal rows in file order. False
// when `progress` stopped it: the places are then left as they were. One
// sort of the whole list: rows added one at a time to a sorted list cost
// time in the square of their number.
bool SortCities(CityTable& places, const CityProgress& progress = {});

// Orders places i and j of the table as their rows (CityRowText) order,
// without making the rows: negative, 0 or positive.
int CompareCityRows(const CityTable& places, qsizetype i, qsizetype j);

// The first row at or after `from`, else the first row before it, whose
// shown name begins with `prefix` as a typed search compares it (case
// folded code unit by code unit, as QString::startsWith with
// Qt::CaseInsensitive does); -1 when no row does. A name longer than
// `shownChars` shows its first `shownChars` characters and an ellipsis.
// The rows must be in SortCities' order: the rows that begin with a prefix
// lie together there, so they are found by halving the table a few dozen
// times rather than by a look at every row.
qsizetype FindCityPrefix(const CityTable& places, QStringView prefix, qsizetype from, qsizetype shownChars);

// The picker's row: name, 100 blanks (pushing the numbers out of view), TAB,
// latitude text, TAB, longitude (a blank before a value that is not negative).
QString CityRowText(const CityEntry& entry);

// The longitude as the row writes it (" 73.5", "-73.5").
QString CityLongitudeText(double lon_deg);

} // namespace overlays

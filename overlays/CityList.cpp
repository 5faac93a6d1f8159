#include "overlays/CityList.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "overlays/ObjectFileReader.h"
#include "platform/OpenForReading.h"
#include "platform/OutsideText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

namespace overlays {

namespace {
constexpr int kCityFields = 6;
constexpr int kRowPadding = 100;
// Rows between two progress reports: often enough for a Stop to act at
// once, rarely enough to cost nothing.
constexpr int kRowsPerProgress = 4096;
// Bytes read from the file at a time.
constexpr qint64 kReadBlockBytes = 1 << 20;
// Places sorted in one piece before the pieces are merged; each piece and
// each merge ends with a progress report.
constexpr qsizetype kSortPiece = 1 << 14;
// Characters in one pool of names: 2 MB, a few milliseconds to fill.
constexpr qsizetype kPoolChars = qsizetype(1) << 20;
} // namespace

// --- The table ---------------------------------------------------------------

QStringView CityTable::name(qsizetype i) const {
    const Place& p = place(i);
    return QStringView(m_pools[std::size_t(p.pool)]).sliced(p.at, p.nameLength);
}

QStringView CityTable::latText(qsizetype i) const {
    const Place& p = place(i);
    return QStringView(m_pools[std::size_t(p.pool)]).sliced(p.at + p.nameLength, p.latLength);
}

CityEntry CityTable::operator[](qsizetype i) const {
    CityEntry e;
    e.name = name(i).toString();
    e.latText = latText(i).toString();
    e.lat_deg = lat_deg(i);
    e.lon_deg = lon_deg(i);
    return e;
}

void CityTable::push(const Place& p) {
    if (m_count % kBlockPlaces == 0) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockPlaces);
    }
    m_blocks.back().push_back(p);
    ++m_count;
}

void CityTable::append(QStringView name, QStringView latText, double lat_deg, double lon_deg) {
    // A name longer than a record can say is cut there: two thousand
    // million characters show nothing more than the first ones.
    constexpr qsizetype kLongest = std::numeric_limits<std::int32_t>::max() / 4;
    name = name.first(std::min(name.size(), kLongest));
    latText = latText.first(std::min(latText.size(), kLongest));
    const qsizetype length = name.size() + latText.size();
    // A place's texts stay in one pool; a pool is never grown past the
    // capacity it was made with (a longer text gets a pool of its own).
    if (m_pools.empty() || m_pools.back().capacity() - m_pools.back().size() < length) {
        m_pools.emplace_back();
        m_pools.back().reserve(std::max(kPoolChars, length));
    }
    QString& pool = m_pools.back();
    Place p;
    p.pool = std::int32_t(m_pools.size() - 1);
    p.at = std::int32_t(pool.size());
    p.nameLength = std::int32_t(name.size());
    p.latLength = std::int32_t(latText.size());
    p.lat_deg = lat_deg;
    p.lon_deg = lon_deg;
    pool.append(name);
    pool.append(latText);
    push(p);
}

bool CityTable::reorder(std::span<const std::uint32_t> order, const std::function<bool(qsizetype placed)>& step) {
    CityTable sorted;   // records only: the pools stay as they are
    // The records are gathered from all over the table: millions of them
    // take long enough that the gathering, too, reports in pieces, and a
    // stop leaves the table as it was.
    for (std::size_t from = 0; from < order.size(); from += std::size_t(kSortPiece)) {
        const std::size_t to = std::min(order.size(), from + std::size_t(kSortPiece));
        for (std::size_t k = from; k < to; ++k) sorted.push(place(qsizetype(order[k])));
        if (step && !step(qsizetype(to - from))) return false;
    }
    m_blocks = std::move(sorted.m_blocks);
    m_count = sorted.m_count;
    return true;
}

void CityTable::clear() {
    std::vector<QString>().swap(m_pools);
    std::vector<std::vector<Place>>().swap(m_blocks);
    m_count = 0;
}

// --- Reading -------------------------------------------------------------------

namespace {

// The lines of a file read a block at a time: each line without its end
// (CR LF, LF or CR), as ReadTextLine ends them; in a UTF-16 file the ends
// are code units, and a lone byte at the end of the file is no unit. Each
// byte is looked at once however long its line runs: a file of hundreds of
// megabytes without a line end (a file of zeros, a picture given the name)
// is read at the pace of any other, not searched again from its start for
// every block. Once a line under way runs longer than a block, `onBlock` is
// told after each further block (the bytes looked at so far), so that the
// progress shows and Stop acts within the line too.
class BlockLines {
public:
    BlockLines(QFile& file, platform::TextForm form, std::function<bool(qint64 looked)> onBlock)
        : m_file(file), m_onBlock(std::move(onBlock)),
          m_unit(form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE ? 2 : 1),
          m_bigEndian(form == platform::TextForm::Utf16BE) {}

    // False at the end of the file, or when `onBlock` answered false
    // (stopped() then tells).
    bool next(QByteArrayView& line) {
        if (m_stopped) return false;
        for (;;) {
            const char* data = m_buffer.constData();
            // Only whole units are looked at; a lone byte waits for its pair.
            const qsizetype size = m_buffer.size() - m_buffer.size() % m_unit;
            qsizetype end = std::max(m_at, m_scanned);
            while (end < size && !isEnd(data, end)) end += m_unit;
            m_scanned = end;
            // A CR as the last unit read may be the first half of a CR LF.
            const bool ended = end < size && !(unitAt(data, end) == u'\r' && end + m_unit == size && !m_eof);
            if (ended || (m_eof && m_at < size)) {
                line = QByteArrayView(data + m_at, end - m_at);
                m_at = end;
                if (m_at < size) {
                    const bool crlf = unitAt(data, m_at) == u'\r' && m_at + m_unit < size &&
                                      unitAt(data, m_at + m_unit) == u'\n';
                    m_at += crlf ? 2 * m_unit : m_unit;
                }
                m_scanned = m_at;
                return true;
            }
            if (m_eof) return false;
            // Keep the unfinished line (already looked at up to m_scanned), read on.
            const bool longLine = m_scanned - m_at >= kReadBlockBytes;
            m_buffer.remove(0, m_at);
            m_scanned -= m_at;
            m_at = 0;
            const QByteArray more = m_file.read(kReadBlockBytes);
            if (more.isEmpty()) m_eof = true;
            m_buffer += more;
            if (longLine && m_onBlock && !m_onBlock(m_file.pos() - (m_buffer.size() - m_scanned))) {
                m_stopped = true;
                return false;
            }
        }
    }

    QString decode(QByteArrayView line, int codePage) const {
        return m_unit == 2 ? platform::DecodeUtf16(line, m_bigEndian) : platform::DecodeOutsideLine(line, codePage);
    }
    qint64 consumed() const { return m_file.pos() - (m_buffer.size() - m_at); }
    bool stopped() const { return m_stopped; }

private:
    char16_t unitAt(const char* data, qsizetype at) const {
        if (m_unit == 1) return char16_t(static_cast<unsigned char>(data[at]));
        const auto first = static_cast<unsigned char>(data[at]), second = static_cast<unsigned char>(data[at + 1]);
        return m_bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    bool isEnd(const char* data, qsizetype at) const {
        const char16_t u = unitAt(data, at);
        return u == u'\n' || u == u'\r';
    }

    QFile& m_file;
    std::function<bool(qint64)> m_onBlock;
    const int m_unit;
    const bool m_bigEndian;
    QByteArray m_buffer;
    qsizetype m_at = 0;        // the next line's start in m_buffer
    qsizetype m_scanned = 0;   // no line end between m_at and here
    bool m_eof = false;
    bool m_stopped = false;
};

// A latitude or longitude written plainly ("-73.56", "45"): read at once.
// Anything else goes to the program's one reading of file numbers.
std::optional<double> cityNumber(QStringView field) {
    field = field.trimmed();
    char plain[32];
    const qsizetype n = field.size();
    if (n > 0 && n < qsizetype(sizeof plain)) {
        bool simple = true, point = false, digitBefore = false, digitAfter = false;
        for (qsizetype k = 0; k < n && simple; ++k) {
            const char16_t c = field[k].unicode();
            if (c >= u'0' && c <= u'9') {
                (point ? digitAfter : digitBefore) = true;
            } else if (c == u'.' && !point) {
                point = true;
            } else if (!(c == u'-' && k == 0)) {
                simple = false;
            }
            plain[k] = char(c);
        }
        if (simple && digitBefore && (!point || digitAfter)) {
            double v = 0;
            const auto [end, ec] = std::from_chars(plain, plain + n, v);
            if (ec == std::errc() && end == plain + n) return v;
        }
    }
    return ParseFileNumber(field.toString());
}

// The fields of a row: split at every comma when the line holds no double
// quote, else by the shared delimited-line reader (quotes group commas).
struct RowFields {
    QStringView f[kCityFields];
    int count = 0;
    QStringList quoted;   // the fields' storage when the line had quotes
};

void splitRow(const QString& line, RowFields& row) {
    if (line.contains(QLatin1Char('"'))) {
        row.quoted.resize(kCityFields);
        row.count = SplitDelimitedLine(line, row.quoted, kDelimComma);
        for (int k = 0; k < kCityFields; ++k) row.f[k] = row.quoted[k];
        return;
    }
    const QStringView all(line);
    qsizetype from = 0;
    row.count = 0;
    for (int k = 0; k < kCityFields; ++k) row.f[k] = QStringView();
    for (;;) {
        const qsizetype comma = all.indexOf(QLatin1Char(','), from);
        const qsizetype end = comma < 0 ? all.size() : comma;
        if (row.count < kCityFields) row.f[row.count] = all.sliced(from, end - from);
        ++row.count;
        if (comma < 0) break;
        from = comma + 1;
    }
}

} // namespace

CityList ReadCityList(const QString& path, const CityProgress& progress) {
    CityList list;
    QFile file;
    const QString shownName = QFileInfo(path).fileName();
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        list.problem = QStringLiteral("%1: %2").arg(shownName, refused);
        return list;
    }
    const platform::TextStart start = platform::DetectTextStart(file.peek(3));
    if (start.markBytes > 0) file.skip(start.markBytes);
    // One code page for the whole file, asked once.
    const int codePage = platform::RegionalAnsiCodePage();
    const double size = double(std::max<qint64>(1, file.size()));
    BlockLines lines(file, start.form, [&](qint64 looked) { return !progress || progress(double(looked) / size); });
    QString line;
    auto nextLine = [&]() {
        QByteArrayView raw;
        if (!lines.next(raw)) return false;
        line = lines.decode(raw, codePage);
        return true;
    };
    auto readSoFar = [&]() { return lines.consumed(); };

    // The first line is judged whole, by the rule the map drawing and the
    // object editor use, so that the picker never places a city on the
    // other side of the globe from where the map draws it.
    double lonSign = -1;
    qint64 lineNumber = 0;
    bool pending = nextLine();
    list.stopped = !pending && lines.stopped();
    if (pending) {
        lineNumber = 1;
        if (IsLabelsHeaderLine(line)) {
            lonSign = 1;
            pending = false;
        } else {
            list.note = LabelsHeaderMissingNote(shownName);
        }
    }
    RowFields row;
    qint64 skipped = 0;
    for (;;) {
        if (!pending) {
            if (!nextLine()) {
                list.stopped = lines.stopped();
                break;
            }
            ++lineNumber;
        }
        pending = false;
        if (progress && lineNumber % kRowsPerProgress == 0 && !progress(double(readSoFar()) / size)) {
            list.stopped = true;
            break;
        }
        splitRow(line, row);
        if (row.count < 4) continue;
        // A place's position is the whole field: "45.5x" or "N45" is no
        // latitude, and the row is left out with a word rather than placed
        // at its leading digits or at 0.
        const std::optional<double> lat = cityNumber(row.f[1]);
        const std::optional<double> lon = lat ? cityNumber(row.f[2]) : std::nullopt;
        if (!lat || !lon) {
            if (skipped++ == 0)
                list.problem = QStringLiteral("%1: line %2: the %3 \"%4\" is not a number; the row is left out")
                                   .arg(shownName, QString::number(lineNumber),
                                        lat ? QStringLiteral("longitude") : QStringLiteral("latitude"),
                                        (lat ? row.f[2] : row.f[1]).trimmed().left(40).toString());
            continue;
        }
        double lon_deg = lonSign * *lon;
        if (lon_deg == 0) lon_deg = 0;   // no "-0" in the list
        list.entries.append(row.f[3].trimmed(), row.f[1].trimmed(), *lat, lon_deg);
    }
    if (skipped > 1) list.problem += QStringLiteral(" (and %1 more rows)").arg(skipped - 1);
    return list;
}

// --- Order -------------------------------------------------------------------

QString CityLongitudeText(double lon_deg) {
    const QString lon = QString::number(lon_deg, 'g', 7);
    return lon_deg < 0 ? lon : QLatin1Char(' ') + lon;
}

QString CityRowText(const CityEntry& e) {
    return e.name + QString(kRowPadding, QLatin1Char(' ')) + QLatin1Char('\t') + e.latText + QLatin1Char('\t') +
           CityLongitudeText(e.lon_deg);
}

namespace {

// Walks a row (name, blanks, TAB, latitude, TAB, longitude) code unit by
// code unit without making it.
class RowCursor {
public:
    RowCursor(QStringView name, QStringView lat, QStringView lon) : m_parts{name, kBlanks, kTab, lat, kTab, lon} {}
    void skip(qsizetype n) { m_at = n; }   // within the name
    int next() {
        while (m_part < kParts && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        if (m_part == kParts) return -1;
        return m_parts[m_part][m_at++].unicode();
    }

private:
    static constexpr int kParts = 6;
    static inline const QString kBlanksText = QString(kRowPadding, QLatin1Char(' '));
    static inline const QStringView kBlanks = kBlanksText;
    static inline const QStringView kTab = u"\t";
    QStringView m_parts[kParts];
    int m_part = 0;
    qsizetype m_at = 0;
};

} // namespace

int CompareCityRows(const CityTable& places, qsizetype i, qsizetype j) {
    const QStringView a = places.name(i), b = places.name(j);
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const auto [ma, mb] = std::mismatch(pa, pa + common, pb);
    if (ma != pa + common) return int(*ma) - int(*mb);
    // One name begins the other (or both are equal): the rest of the rows
    // decide, blanks and numbers included, as the sorted list box did.
    const QString lonA = CityLongitudeText(places.lon_deg(i)), lonB = CityLongitudeText(places.lon_deg(j));
    RowCursor ca(a, places.latText(i), lonA), cb(b, places.latText(j), lonB);
    ca.skip(common);
    cb.skip(common);
    for (;;) {
        const int x = ca.next(), y = cb.next();
        if (x != y) return x - y;
        if (x < 0) return 0;
    }
}

bool SortCities(CityTable& places, const CityProgress& progress) {
    const qsizetype n = places.count();
    if (n < 2) return true;
    // The order and the merge's second copy of it are tens of megabytes for
    // millions of places. They are taken untouched and each piece of work
    // touches only its own part: the system hands memory over as it is first
    // touched, and touching it all in one go holds the window for a third of
    // a second on a busy machine.
    const auto count = static_cast<std::size_t>(n);
    auto order = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    // Equal rows keep their file order: the index breaks the tie.
    auto before = [&places](std::uint32_t x, std::uint32_t y) {
        const int c = CompareCityRows(places, x, y);
        return c != 0 ? c < 0 : x < y;
    };
    // Pieces sorted one by one, then merged pairwise, then the records put
    // in their new order: a report after every piece's worth of work (a
    // piece sorted, a piece of a merge written, a piece of records placed),
    // so that the window goes on and a Stop acts within a fraction of a
    // second also in a list of millions, whose last merge is the whole list.
    int passes = 0;
    for (qsizetype w = kSortPiece; w < n; w *= 2) ++passes;
    const double total = double(n) * (2 + passes);
    double done = 0;
    auto report = [&](qsizetype items) {
        done += double(items);
        return !progress || progress(std::min(1.0, done / total));
    };
    for (qsizetype from = 0; from < n; from += kSortPiece) {
        const qsizetype to = std::min(n, from + kSortPiece);
        std::iota(order.get() + from, order.get() + to, std::uint32_t(from));
        std::sort(order.get() + from, order.get() + to, before);
        if (!report(to - from)) return false;
    }
    auto merged = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    for (qsizetype width = kSortPiece; width < n; width *= 2) {
        for (qsizetype from = 0; from < n; from += 2 * width) {
            const qsizetype mid = std::min(n, from + width), to = std::min(n, from + 2 * width);
            // The two sorted runs merged a piece at a time.
            qsizetype left = from, right = mid, out = from;
            while (out < to) {
                const qsizetype start = out, end = std::min(to, out + kSortPiece);
                for (; out < end; ++out) {
                    const bool takeRight =
                        right < to && (left >= mid || before(order[std::size_t(right)], order[std::size_t(left)]));
                    merged[std::size_t(out)] = takeRight ? order[std::size_t(right++)] : order[std::size_t(left++)];
                }
                if (!report(end - start)) return false;
            }
        }
        order.swap(merged);
    }
    return places.reorder(std::span<const std::uint32_t>(order.get(), count), report);
}

} // namespace overlays

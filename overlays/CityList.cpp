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
// A line longer than this many bytes is decoded a piece of this size at a
// time, with a progress report after each: one line of a hundred megabytes
// (a file without line ends) would hold the window for seconds otherwise.
constexpr qsizetype kDecodePiece = 1 << 20;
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
    // The line as decode() gives it, a piece at a time when it is long,
    // `goOn` asked after each piece; false when it answered false.
    bool decodeInPieces(QByteArrayView line, int codePage, const std::function<bool()>& goOn, QString& out) const {
        if (line.size() <= kDecodePiece || !goOn) {
            out = decode(line, codePage);
            return true;
        }
        out.clear();
        const qsizetype n = line.size();
        if (m_unit == 2) {
            out.reserve(n / 2);
            for (qsizetype at = 0; at < n;) {
                qsizetype end = std::min(n, at + kDecodePiece);
                // A surrogate pair is decoded together.
                if (end < n && QChar::isHighSurrogate(unitAt(line.data(), end - 2))) end -= 2;
                out += platform::DecodeUtf16(line.sliced(at, end - at), m_bigEndian);
                at = end;
                if (!goOn()) return false;
            }
            return true;
        }
        // Pieces end before a character's first byte: whether the line is
        // UTF-8 is a question of the whole line, answered piece by piece.
        auto utf8End = [&](qsizetype at) {
            qsizetype end = std::min(n, at + kDecodePiece);
            for (int back = 0; back < 3 && end < n && end > at + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80;
                 ++back)
                --end;
            return end;
        };
        bool utf8 = true;
        for (qsizetype at = 0; at < n && utf8;) {
            const qsizetype end = utf8End(at);
            utf8 = platform::IsValidUtf8(line.sliced(at, end - at));
            at = end;
            if (!goOn()) return false;
        }
        out.reserve(n);
        for (qsizetype at = 0; at < n;) {
            qsizetype end = utf8 ? utf8End(at) : std::min(n, at + kDecodePiece);
            if (!utf8) {
                // In a code page a piece ends after a byte below 0x40: in
                // none of them is that byte part of a longer character.
                qsizetype cut = end;
                while (cut < n && cut > at && static_cast<unsigned char>(line[cut - 1]) >= 0x40) --cut;
                if (cut > at) end = cut;
                else
                    while (end < n && static_cast<unsigned char>(line[end - 1]) >= 0x40) ++end;
            }
            const QByteArrayView piece = line.sliced(at, end - at);
            out += utf8 ? QString::fromUtf8(piece) : platform::DecodeCodePage(piece, codePage);
            at = end;
            if (!goOn()) return false;
        }
        return true;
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
    auto readSoFar = [&]() { return lines.consumed(); };
    // Between the steps of a long line's work: the progress where the
    // reading is (the line read), so that a Stop acts within the line too.
    const std::function<bool()> goOn = [&] { return !progress || progress(double(readSoFar()) / size); };
    bool stoppedInLine = false;
    QString line;
    auto nextLine = [&]() {
        QByteArrayView raw;
        if (!lines.next(raw)) return false;
        if (!lines.decodeInPieces(raw, codePage, progress ? goOn : std::function<bool()>(), line)) {
            stoppedInLine = true;
            return false;
        }
        return true;
    };
    auto longLine = [&] { return line.size() > kDecodePiece; };

    // The first line is judged whole, by the rule the map drawing and the
    // object editor use, so that the picker never places a city on the
    // other side of the globe from where the map draws it.
    double lonSign = -1;
    qint64 lineNumber = 0;
    bool pending = nextLine();
    list.stopped = !pending && (lines.stopped() || stoppedInLine);
    if (list.stopped) return list;
    if (pending) {
        lineNumber = 1;
        const bool header = IsLabelsHeaderLine(line);
        if (longLine() && !goOn()) {
            list.stopped = true;
            return list;
        }
        if (header) {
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
                list.stopped = lines.stopped() || stoppedInLine;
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
        if (longLine() && !goOn()) {
            list.stopped = true;
            break;
        }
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

// --- Finding a typed prefix ----------------------------------------------------

namespace {

// The code unit at `at` of row `row`'s text (CityRowText), -1 past its end.
int rowUnit(const CityTable& places, qsizetype row, qsizetype at) {
    const QStringView name = places.name(row);
    if (at < name.size()) return name[at].unicode();
    at -= name.size();
    if (at < kRowPadding) return u' ';
    if (at == kRowPadding) return u'\t';
    at -= kRowPadding + 1;
    const QStringView lat = places.latText(row);
    if (at < lat.size()) return lat[at].unicode();
    at -= lat.size();
    if (at == 0) return u'\t';
    const QString lon = CityLongitudeText(places.lon_deg(row));
    return at - 1 < lon.size() ? lon[at - 1].unicode() : -1;
}

// A unit as a case-insensitive comparison sees it after `before`: a low
// surrogate after a high one is folded as the character the two make, any
// other unit alone.
char32_t foldedUnit(char16_t unit, char16_t before) {
    const char32_t c =
        QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(before) ? QChar::surrogateToUcs4(before, unit) : unit;
    return QChar::toCaseFolded(c);
}

// The code units that fold to another character on their own (capitals,
// the Kelvin sign, the long s: some twelve hundred), by what they fold to.
const std::vector<std::pair<char32_t, char16_t>>& unitsFoldingElsewhere() {
    static const std::vector<std::pair<char32_t, char16_t>> table = [] {
        std::vector<std::pair<char32_t, char16_t>> t;
        for (char32_t u = 0; u <= 0xFFFF; ++u)
            if (const char32_t folded = QChar::toCaseFolded(u); folded != u) t.emplace_back(folded, char16_t(u));
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// The units that fold to `folded` after `before`, in ascending order.
std::vector<char16_t> unitsFoldingTo(char32_t folded, char16_t before) {
    std::vector<char16_t> out;
    const bool afterHigh = QChar::isHighSurrogate(before);
    if (folded <= 0xFFFF && QChar::toCaseFolded(folded) == folded &&
        !(afterHigh && QChar::isLowSurrogate(char16_t(folded))))
        out.push_back(char16_t(folded));
    const auto& table = unitsFoldingElsewhere();
    for (auto at = std::lower_bound(table.begin(), table.end(), std::make_pair(folded, char16_t(0)));
         at != table.end() && at->first == folded; ++at)
        out.push_back(at->second);
    if (afterHigh)
        for (char32_t low = 0xDC00; low <= 0xDFFF; ++low)
            if (foldedUnit(char16_t(low), before) == folded) out.push_back(char16_t(low));
    std::sort(out.begin(), out.end());
    return out;
}

struct RowRange {
    qsizetype first, end;
};

// The first row of [first, end) for which `before` no longer holds; it holds
// for every row up to some row and for none after it.
template <class Before>
qsizetype firstRowNot(qsizetype first, qsizetype end, const Before& before) {
    while (first < end) {
        const qsizetype mid = first + (end - first) / 2;
        if (before(mid)) first = mid + 1;
        else end = mid;
    }
    return first;
}

} // namespace

qsizetype FindCityPrefix(const CityTable& places, QStringView prefix, qsizetype from, qsizetype shownChars) {
    const qsizetype n = places.count();
    if (n == 0) return -1;
    from = std::clamp<qsizetype>(from, 0, n - 1);
    // Past the shown characters a long name shows an ellipsis, whatever it
    // goes on with; a short one has ended.
    qsizetype depth = prefix.size();
    if (prefix.size() > shownChars) {
        if (prefix.size() > shownChars + 1 ||
            foldedUnit(prefix[shownChars].unicode(), prefix[shownChars - 1].unicode()) != QChar::toCaseFolded(0x2026))
            return -1;
        depth = shownChars;
    }
    // The rows that begin with the same units lie together in the sorted
    // table, ordered by the unit that follows. Unit by unit of the prefix,
    // each run of rows is narrowed to the runs that go on with a unit that
    // folds as the prefix's does: a few runs at most (a letter and its
    // capital), each found by halving.
    std::vector<RowRange> runs{{0, n}}, narrowed;
    for (qsizetype i = 0; i < depth && !runs.empty(); ++i) {
        const char32_t wanted = foldedUnit(prefix[i].unicode(), i > 0 ? prefix[i - 1].unicode() : 0);
        narrowed.clear();
        for (const RowRange& run : runs) {
            const char16_t before = i > 0 ? char16_t(rowUnit(places, run.first, i - 1)) : 0;
            for (const char16_t unit : unitsFoldingTo(wanted, before)) {
                const auto lower = [&](qsizetype row) { return rowUnit(places, row, i) < int(unit); };
                const auto notAbove = [&](qsizetype row) { return rowUnit(places, row, i) <= int(unit); };
                const qsizetype first = firstRowNot(run.first, run.end, lower);
                const qsizetype end = firstRowNot(first, run.end, notAbove);
                if (first < end) narrowed.push_back({first, end});
            }
        }
        runs.swap(narrowed);
    }
    // A row of a run begins with the prefix as its text does; its name
    // does too unless it ends inside the prefix (the prefix goes on with
    // the blanks after the name). Such a row, and every other of the same
    // name (they follow one another), is passed over in one step.
    auto matches = [&](qsizetype row) {
        const QStringView name = places.name(row);
        if (name.size() <= shownChars) return name.startsWith(prefix, Qt::CaseInsensitive);
        return (name.first(shownChars).toString() + QChar(0x2026)).startsWith(prefix, Qt::CaseInsensitive);
    };
    auto firstIn = [&](const RowRange& run, qsizetype start) -> qsizetype {
        qsizetype row = std::max(run.first, start);
        while (row < run.end) {
            if (matches(row)) return row;
            const qsizetype shortName = places.name(row).size();
            if (shortName >= prefix.size()) {
                ++row;
                continue;
            }
            const qsizetype key = shortName + kRowPadding + 1;   // the name, its blanks and the TAB
            const qsizetype at = row;
            const auto sameStart = [&](qsizetype other) {
                for (qsizetype k = 0; k < key; ++k)
                    if (rowUnit(places, other, k) != rowUnit(places, at, k)) return false;
                return true;
            };
            row = firstRowNot(row + 1, run.end, sameStart);
        }
        return -1;
    };
    for (const RowRange& run : runs)
        if (const qsizetype row = firstIn(run, from); row >= 0) return row;
    for (const RowRange& run : runs)
        if (const qsizetype row = firstIn(run, 0); row >= 0) return row;
    return -1;
}

} // namespace overlays

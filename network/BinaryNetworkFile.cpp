#include "network/BinaryNetworkFile.h"

#include "core/ArgText.h"
#include "network/NameText.h"
#include "network/NetworkFileRecords.h"
#include "network/NetworkValueRanges.h"
#include "network/UnitPositionCheck.h"
#include "platform/Cp1252.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>

namespace network {
namespace {

using namespace network::file;

// The oldest format opens with the length of the map file name; a longer
// "name" than a Windows path can hold means the file is something else.
constexpr int kOldestMaxMapNameLength = 260;
constexpr qsizetype kOldestTablesSize = qsizetype(kFixedUnits) * sizeof(UnitImage) +
                                        qsizetype(kFixedSystems) * sizeof(SystemImage) +
                                        qsizetype(kFixedNets) * sizeof(NetImage);

// Why a read stopped: where, and what was expected there.
struct FormatFailure {
    qsizetype offset;
    QString what;
};

class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    qsizetype pos() const { return pos_; }
    void seek(qsizetype pos) { pos_ = pos; }

    template <class T>
    T take(const char* what) {
        T value;
        std::memcpy(&value, need(sizeof(T), what), sizeof(T));
        return value;
    }

    // An i16 that reads as 0 when the file ends before it.
    std::int16_t takeI16OrZero() {
        if (bytes_.size() - pos_ < qsizetype(sizeof(std::int16_t))) {
            pos_ = bytes_.size();
            return 0;
        }
        return take<std::int16_t>("");
    }

    QByteArray takeBytes(qsizetype count, const char* what) {
        const char* p = need(count, what);
        return QByteArray(p, count);
    }

    // A text stored as an i16 length and that many code page bytes.
    QString takeText(const char* what) { return platform::fromCp1252(takeTextBytes(what)); }
    QByteArray takeTextBytes(const char* what) {
        const qsizetype at = pos_;
        const std::int16_t length = take<std::int16_t>(what);
        if (length < 0) throw FormatFailure{at, QStringLiteral("negative length %1 of %2")
            .arg(ArgText(length), ArgText(what))};
        return takeBytes(length, what);
    }

private:
    const char* need(qsizetype count, const char* what) {
        if (count > bytes_.size() - pos_)
            throw FormatFailure{pos_, QStringLiteral("the file ends inside %1").arg(QLatin1String(what))};
        const char* p = bytes_.constData() + pos_;
        pos_ += count;
        return p;
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

class ByteWriter {
public:
    template <class T>
    void put(const T& value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void putBytes(const QByteArray& bytes) { out_.append(bytes); }
    // i16 length and the code page bytes; the length is always written.
    void putText(const QString& text, const QString& whose) { putTextBytes(platform::toCp1252(text), whose); }
    // A file name: code page 1252 where it holds the path as it stands,
    // else the real path's bytes through the one door to them.
    void putPath(const QString& path, const QString& whose) {
        const QString trimmed = path.trimmed();
        const bool alias = QDir::isAbsolutePath(trimmed) && platform::IsInAliasFolder(trimmed);
        if (!alias && platform::isCp1252(path)) putText(path, whose);
        else putTextBytes(platform::NativePath(alias ? trimmed : path), whose);
    }
    void putTextBytes(const QByteArray& bytes, const QString& whose) {
        if (bytes.size() > std::numeric_limits<std::int16_t>::max())
            throw FormatFailure{out_.size(),
                              QStringLiteral("%1 is longer than %2 characters")
                                  .arg(ArgText(whose), ArgText(std::numeric_limits<std::int16_t>::max()))};
        put(static_cast<std::int16_t>(bytes.size()));
        out_.append(bytes);
    }
    QByteArray& bytes() { return out_; }

private:
    QByteArray out_;
};

// Visits every (net, unit) of a table in file order: the net index fastest.
template <class F>
void forEachNetUnit(int nets, int units, F&& f) {
    for (int u = 1; u <= units; ++u)
        for (int n = 1; n <= nets; ++n) f(n, u);
}

void checkCount(qsizetype offset, const char* what, int value, int max) {
    if (value < 1 || value > max)
        throw FormatFailure{offset, QStringLiteral("expected a number of %1 from 1 to %2, found %3")
                                      .arg(QLatin1String(what), ArgText(max), ArgText(value))};
}

// A unit stands on the earth. Its position is checked where it is read: a
// NaN, an infinity or a value such as 1e30 would otherwise reach the map
// area, the distances and the tile arithmetic of every later command. A
// file written before every entry path checked positions may hold one (a
// pasted longitude as latitude): that unit is left unplaced, at 0, 0, and
// named, rather than the whole network refused. The oldest format's
// west-positive longitudes pass the same symmetric test.
void readUnits(ByteReader& r, NetworkFileContent& c, int units) {
    for (int u = 1; u <= units; ++u) {
        const qsizetype at = r.pos();
        const UnitImage image = r.take<UnitImage>("the unit records");
        UnitRecord record = fromImage(image);
        if (const std::optional<PositionFault> fault =
                CheckUnitPosition(image.latitude, image.longitude, image.elevation)) {
            const qsizetype offset = at + (fault->field == PositionField::Latitude    ? offsetof(UnitImage, latitude)
                                           : fault->field == PositionField::Longitude ? offsetof(UnitImage, longitude)
                                                                                      : offsetof(UnitImage, elevation));
            c.unplacedUnits << QStringLiteral("byte %1: unit %2 \"%3\": %4")
                                   .arg(ArgText(offset), ArgText(u), record.name.trimmed(), PositionFaultText(*fault));
            record.latitude_deg = 0;
            record.longitude_deg = 0;
            record.elevation_m = 0;
        }
        c.tables.units[u] = record;
    }
}

void readSystems(ByteReader& r, NetworkTables& t, int systems) {
    for (int s = 1; s <= systems; ++s)
        t.systems[s] = fromImage(r.take<SystemImage>("the system records"));
}

void readNets(ByteReader& r, NetworkTables& t, int nets) {
    for (int n = 1; n <= nets; ++n) t.nets[n] = fromImage(r.take<NetImage>("the net records"));
}

// Formats 4000 and 3000: counts, then the tables. The system numbers are
// i16 in format 4000 and one byte each in format 3000.
void readCountedTables(ByteReader& r, NetworkFileContent& c) {
    const qsizetype countsAt = r.pos();
    const int nets = r.take<std::int16_t>("the table counts");
    const int units = r.take<std::int16_t>("the table counts");
    const int systems = r.take<std::int16_t>("the table counts");
    checkCount(countsAt, "nets", nets, kMaxNets);
    checkCount(countsAt + 2, "units", units, kMaxUnits);
    checkCount(countsAt + 4, "systems", systems, kMaxSystems);

    NetworkTables& t = c.tables;
    ReDimNetwork(t, nets, units, systems);
    readUnits(r, c, units);
    readSystems(r, t, systems);
    forEachNetUnit(nets, units, [&](int n, int u) {
        t.membership(n, u) = r.take<std::uint8_t>("the membership table");
    });
    forEachNetUnit(nets, units, [&](int n, int u) {
        t.systemNumber(n, u) = c.format == 4000 ? r.take<std::int16_t>("the system-number table")
                                                : r.take<std::uint8_t>("the system-number table");
    });
    readNets(r, t, nets);
}

// Format 2000: 25 nets, 50 units, 25 systems; per net its memberships, its
// system numbers (bytes) and its record.
void readFixedTables(ByteReader& r, NetworkFileContent& c) {
    NetworkTables& t = c.tables;
    ReDimNetwork(t, kFixedNets, kFixedUnits, kFixedSystems);
    readUnits(r, c, kFixedUnits);
    readSystems(r, t, kFixedSystems);
    for (int n = 1; n <= kFixedNets; ++n) {
        for (int u = 1; u <= kFixedUnits; ++u)
            t.membership(n, u) = r.take<std::uint8_t>("the membership table");
        for (int u = 1; u <= kFixedUnits; ++u)
            t.systemNumber(n, u) = r.take<std::uint8_t>("the system-number table");
        t.nets[n] = fromImage(r.take<NetImage>("the net records"));
    }
}

// The part of formats 2000, 3000 and 4000 after the tables. The blocks from
// the antenna heights on were added over the years; each is read only when
// the file goes on, and a missing one keeps its defaults.
void readCommonPart(ByteReader& r, NetworkFileContent& c) {
    NetworkTables& t = c.tables;
    NetworkFileSettings& s = c.settings;
    const int nets = t.nets.count();
    const int units = t.units.count();
    const int systems = t.systems.count();

    s.coverage = fromImage(r.take<CoverageImage>("the coverage settings"));
    c.storedPaths.map = r.takeTextBytes("the map file name");
    s.mapFile = platform::fromCp1252(c.storedPaths.map);

    // The picture list ends with a length of 0 (or the end of the file).
    for (int length = 1; !r.atEnd() && length > 0;) {
        const qsizetype at = r.pos();
        length = r.takeI16OrZero();
        if (length < 0)
            throw FormatFailure{at, QStringLiteral("negative length %1 of a picture file name").arg(length)};
        if (length > 0) {
            c.storedPaths.pictures << r.takeBytes(length, "a picture file name");
            s.pictures << platform::fromCp1252(c.storedPaths.pictures.back());
        }
    }

    if (!r.atEnd())
        forEachNetUnit(nets, units, [&](int n, int u) {
            t.antennaHeight_m(n, u) = r.take<float>("the antenna height table");
        });
    if (!r.atEnd())
        for (int u = 1; u <= units; ++u) t.unitExtras[u].iconByte = r.take<std::uint8_t>("the icon bytes");
    if (!r.atEnd())
        for (int i = 1; i <= systems; ++i)
            t.systemExtras[i].supplementalLoss_dBpm = r.take<float>("the supplemental line losses");
    if (!r.atEnd()) {
        for (std::uint8_t& b : s.style.bytes) b = r.take<std::uint8_t>("the link style");
        s.style.propagationMode = r.take<std::int32_t>("the propagation mode");
    }
    if (!r.atEnd())
        for (int n = 1; n <= nets; ++n)
            t.additionalLossPercent[n] = r.take<double>("the additional loss percentages");
    if (!r.atEnd() && r.take<std::int16_t>("the antenna type count") == systems) {
        for (int i = 1; i <= systems; ++i) t.systemExtras[i].antennaType = r.takeText("an antenna type");
        forEachNetUnit(nets, units, [&](int n, int u) {
            t.antennaAzimuth(n, u) = r.take<std::int16_t>("the antenna azimuth table");
        });
    }
    if (!r.atEnd() && r.take<std::int16_t>("the description count") == units)
        for (int u = 1; u <= units; ++u) t.unitExtras[u].description = r.takeText("a unit description");
    if (!r.atEnd() && r.take<std::int16_t>("the antenna elevation table") == nets &&
        r.take<std::int16_t>("the antenna elevation table") == units)
        forEachNetUnit(nets, units, [&](int n, int u) {
            t.antennaElevation(n, u) = r.take<std::int16_t>("the antenna elevation table");
        });

    if (r.takeI16OrZero() == kLibraryBlockTag && !r.atEnd()) {
        s.radioSysIndex = r.take<std::int16_t>("the radio-system library number");
        c.hasRadioSysIndex = true;
    }
    const qsizetype landAt = r.pos();
    const std::int16_t landLength = r.takeI16OrZero();
    if (landLength < 0)
        throw FormatFailure{landAt, QStringLiteral("negative length %1 of the clutter-height file name").arg(landLength)};
    if (landLength > 0) {
        c.storedPaths.land = r.takeBytes(landLength, "the clutter-height file name");
        s.landHeightFile = platform::fromCp1252(c.storedPaths.land);
        c.hasLandHeightFile = true;
    }
}

// The oldest files have no marker: the map file name, then 50 units, 25
// systems and 25 nets. Anything that does not have that shape is no
// network file.
bool looksLikeOldestFormat(const QByteArray& bytes) {
    if (bytes.size() < 2) return false;
    std::int16_t length;
    std::memcpy(&length, bytes.constData(), sizeof length);
    if (length < 0 || length > kOldestMaxMapNameLength) return false;
    if (bytes.size() < 2 + length + kOldestTablesSize) return false;
    for (qsizetype i = 2; i < 2 + length; ++i)
        if (static_cast<unsigned char>(bytes[i]) < 32) return false;
    return true;
}

void readOldestFormat(ByteReader& r, NetworkFileContent& c) {
    c.format = kOldestFormat;
    c.hasCoverage = false;
    NetworkTables& t = c.tables;
    ReDimNetwork(t, kFixedNets, kFixedUnits, kFixedSystems);
    r.seek(0);
    c.storedPaths.map = r.takeTextBytes("the map file name");
    c.settings.mapFile = platform::fromCp1252(c.storedPaths.map);
    readUnits(r, c, kFixedUnits);
    // These files stored longitudes west positive.
    for (int u = 1; u <= kFixedUnits; ++u) t.units[u].longitude_deg = -t.units[u].longitude_deg;
    readSystems(r, t, kFixedSystems);
    readNets(r, t, kFixedNets);
}

QString hexBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// Names are one line: a name with a line break or TAB (written by another
// program) would split the cell or row of every file it is written to.
template <class Records>
void oneLineNames(Records& records, const char* what, QStringList& changed) {
    for (int i = 1; i <= records.count(); ++i) {
        bool flattened = false;
        const QString name = OneLineName(records[i].name.text(), &flattened);
        if (!flattened) continue;
        records[i].name.set(name);
        changed << QStringLiteral("%1 %2 \"%3\": the line breaks and TABs of its name became spaces")
                       .arg(QLatin1String(what), ArgText(i), ArgText(name.trimmed()));
    }
}

// A member whose system number is beyond the list is left without a system
// (0) and named, as the text set reader does. A non-member's number is kept
// as the file has it, like its other values, and checked when the unit
// joins the net.
void settleSystemNumbers(NetworkTables& t, QStringList& changed) {
    for (int n = 1; n <= t.nets.count(); ++n)
        for (int u = 1; u <= t.units.count(); ++u) {
            std::int16_t& system = t.systemNumber(n, u);
            if ((system >= 0 && system <= t.systems.count()) || !(t.membership(n, u) & kMemberBit)) continue;
            changed << QStringLiteral("net %1, unit %2 \"%3\": system %4 is beyond the %5 systems; the unit has "
                                      "no system there")
                           .arg(ArgText(n), ArgText(u), ArgText(t.units[u].name.trimmed()), ArgText(system),
                                ArgText(t.systems.count()));
            system = 0;
        }
}

} // namespace

bool DecodeNetworkFile(const QByteArray& bytes, const QString& path, NetworkFileContent& out,
                       QString& error) {
    const QString name = QFileInfo(path).fileName();
    out = NetworkFileContent{};
    try {
        ByteReader r(bytes);
        if (bytes.size() < qsizetype(sizeof(float)))
            throw FormatFailure{0, QStringLiteral("the file is too short to be a network file (%1 bytes)")
                                     .arg(bytes.size())};
        const float marker = r.take<float>("the format marker");
        if (marker == kFormat4000 || marker == kFormat3000) {
            out.format = marker == kFormat4000 ? 4000 : 3000;
            readCountedTables(r, out);
            readCommonPart(r, out);
        } else if (marker == kFormat2000) {
            out.format = 2000;
            readFixedTables(r, out);
            readCommonPart(r, out);
        } else if (marker == kMapFileMarker) {
            throw FormatFailure{0, QStringLiteral("this is a map file, not a network file (open it with "
                                                "File > Open map)")};
        } else if (looksLikeOldestFormat(bytes)) {
            readOldestFormat(r, out);
        } else {
            throw FormatFailure{0, QStringLiteral("not a network file: unknown format marker %1")
                                     .arg(hexBytes(bytes.left(4)))};
        }
    } catch (const FormatFailure& f) {
        error = QStringLiteral("%1: byte %2: %3").arg(ArgText(name), ArgText(f.offset), ArgText(f.what));
        return false;
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("%1: not enough memory to read the network").arg(name);
        return false;
    }
    oneLineNames(out.tables.units, "unit", out.changedValues);
    oneLineNames(out.tables.systems, "system", out.changedValues);
    oneLineNames(out.tables.nets, "net", out.changedValues);
    settleSystemNumbers(out.tables, out.changedValues);
    out.changedValues << KeepValuesInWindowRanges(out.tables, {});
    for (QString& unplaced : out.unplacedUnits) unplaced = name + QStringLiteral(": ") + unplaced;
    for (QString& changed : out.changedValues) changed = name + QStringLiteral(": ") + changed;
    return true;
}

bool EncodeNetworkFile(const NetworkTables& t, const NetworkFileSettings& s, QByteArray& out,
                       QString& error) {
    const int nets = t.nets.count();
    const int units = t.units.count();
    const int systems = t.systems.count();
    ByteWriter w;
    try {
        w.put(kFormat4000);
        w.put(static_cast<std::int16_t>(nets));
        w.put(static_cast<std::int16_t>(units));
        w.put(static_cast<std::int16_t>(systems));
        for (int u = 1; u <= units; ++u) w.put(toImage(t.units[u]));
        for (int i = 1; i <= systems; ++i) w.put(toImage(t.systems[i]));
        forEachNetUnit(nets, units, [&](int n, int u) { w.put(t.membership(n, u)); });
        forEachNetUnit(nets, units, [&](int n, int u) { w.put(t.systemNumber(n, u)); });
        for (int n = 1; n <= nets; ++n) w.put(toImage(t.nets[n]));
        w.put(toImage(s.coverage));
        w.putPath(s.mapFile, QStringLiteral("The map file name"));

        // An entry of length 0 ends the list: a picture without a file name
        // is left out rather than cutting the list short.
        for (const QString& picture : s.pictures)
            if (!picture.trimmed().isEmpty()) w.putPath(picture.trimmed(), QStringLiteral("A picture file name"));
        w.put(std::int16_t{0});

        forEachNetUnit(nets, units, [&](int n, int u) { w.put(t.antennaHeight_m(n, u)); });
        for (int u = 1; u <= units; ++u) w.put(t.unitExtras[u].iconByte);
        for (int i = 1; i <= systems; ++i) w.put(t.systemExtras[i].supplementalLoss_dBpm);
        for (std::uint8_t b : s.style.bytes) w.put(b);
        w.put(s.style.propagationMode);
        for (int n = 1; n <= nets; ++n) w.put(t.additionalLossPercent[n]);

        w.put(static_cast<std::int16_t>(systems));
        for (int i = 1; i <= systems; ++i)
            w.putText(t.systemExtras[i].antennaType,
                      QStringLiteral("The antenna type of system %1").arg(i));
        forEachNetUnit(nets, units, [&](int n, int u) { w.put(t.antennaAzimuth(n, u)); });

        w.put(static_cast<std::int16_t>(units));
        for (int u = 1; u <= units; ++u)
            w.putText(t.unitExtras[u].description, QStringLiteral("The description of unit %1").arg(u));
        w.put(static_cast<std::int16_t>(nets));
        w.put(static_cast<std::int16_t>(units));
        forEachNetUnit(nets, units, [&](int n, int u) { w.put(t.antennaElevation(n, u)); });

        w.put(kLibraryBlockTag);
        w.put(s.radioSysIndex);
        w.putPath(s.landHeightFile, QStringLiteral("The clutter-height file name"));
    } catch (const FormatFailure& f) {
        error = f.what;
        return false;
    }
    out = std::move(w.bytes());
    return true;
}

QStringList TextsOutsideCodePage(const NetworkTables& t, const NetworkFileSettings& s) {
    QStringList out;
    const auto check = [&out](const QString& field, const QString& text) {
        const QString missing = CharactersOutsideCodePage(text);
        if (!missing.isEmpty())
            out << QStringLiteral("%1 \"%2\": %3").arg(field, OneLineName(text).trimmed(), QuotedCharacters(missing));
    };
    for (int u = 1; u <= t.units.count(); ++u) {
        check(QStringLiteral("unit %1 name").arg(u), t.units[u].name.text());
        check(QStringLiteral("unit %1 description").arg(u), t.unitExtras[u].description);
    }
    for (int i = 1; i <= t.systems.count(); ++i) {
        check(QStringLiteral("system %1 name").arg(i), t.systems[i].name.text());
        check(QStringLiteral("system %1 antenna type").arg(i), t.systemExtras[i].antennaType);
    }
    for (int n = 1; n <= t.nets.count(); ++n) check(QStringLiteral("net %1 name").arg(n), t.nets[n].name.text());
    return out;
}

void ResolveStoredPaths(NetworkFileContent& c) {
    // The reading in code page 1252 first: files of earlier versions name
    // their files so, and a folder of that name is the one meant.
    const auto follow = [](QString& path, const QByteArray& stored) {
        if (stored.isEmpty() || QFileInfo::exists(path.trimmed())) return;
        const QString byBytes = platform::PathOfNativeBytes(stored.trimmed());
        if (!byBytes.isEmpty()) path = byBytes;
    };
    follow(c.settings.mapFile, c.storedPaths.map);
    for (qsizetype i = 0; i < c.settings.pictures.size() && i < c.storedPaths.pictures.size(); ++i)
        follow(c.settings.pictures[i], c.storedPaths.pictures[i]);
    follow(c.settings.landHeightFile, c.storedPaths.land);
}

} // namespace network

// Generated networks through every way a network is saved and reopened:
// ".net" -> set -> ".net" -> set, and the units text file. Every open must
// succeed, and every value must come back equal or have been named once
// where it entered (a name made one line, a character the ".net" code page
// lacks, a member's system, role or azimuth out of its range).
#include "network/BinaryNetworkFile.h"
#include "network/NameText.h"
#include "network/NetworkModel.h"
#include "network/TextNetworkFile.h"
#include "network/UnitExportFiles.h"
#include "network/UnitImportFiles.h"
#include "platform/Cp1252.h"
#include "tests/network/NetworkTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using namespace network;

namespace {

// Characters a name may be made of: plain letters, the separators and the
// quote of the files, line breaks and TABs, code page 1252 letters, letters
// the code page lacks, and one beyond the first plane (two UTF-16 units).
const QStringList kNamePieces = {
    "a", "B", "z", "7", " ", ",", ";", "\"", "\"\"", "'", "\t", "\r", "\n", "\r\n", "$", "#", "\\n",
    QString::fromUtf8("\xC3\xA9"),          // é
    QString::fromUtf8("\xE2\x82\xAC"),      // € (in 1252)
    QString::fromUtf8("\xC5\x81"),          // Ł
    QString::fromUtf8("\xC5\xBA"),          // ź
    QString::fromUtf8("\xCE\xA9"),          // Ω
    QString::fromUtf8("\xF0\x9F\x93\xA1"),  // satellite antenna, beyond the first plane
};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    float real(double low, double high, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return float(std::nearbyint(std::uniform_real_distribution<double>(low, high)(random_) * scale) / scale);
    }
    QString name(int length) {
        QString text;
        const int pieces = between(0, length);
        for (int i = 0; i < pieces; ++i) text += kNamePieces[between(0, int(kNamePieces.size()) - 1)];
        return text;
    }
    // Descriptions hold lines (CR LF), no TABs, no text "\n" of their own.
    QString description() {
        QString text;
        const int lines = between(0, 3);
        for (int i = 0; i < lines; ++i) {
            if (i) text += QStringLiteral("\r\n");
            text += QStringLiteral("line %1, \"q\"; ").arg(i) + (chance(30) ? QString::fromUtf8("\xC5\x81") : QString());
        }
        return text.trimmed();
    }

    NetworkFileContent network() {
        NetworkFileContent c;
        NetworkTables& t = c.tables;
        ReDimNetwork(t, between(1, 3), between(1, 8), between(1, 4));
        for (int u = 1; u <= t.units.count(); ++u) {
            UnitRecord& r = t.units[u];
            r.name.set(name(20));
            if (!chance(10)) {
                r.latitude_deg = real(-89, 89, 5);
                r.longitude_deg = real(-179, 179, 5);
                r.elevation_m = real(-100, 4000, 1);
            }
            r.flags = std::int16_t(between(0, 3) * 2 | between(0, 1));
            t.unitExtras[u].iconByte = std::uint8_t(between(0, 255));
            r.labelStyle = std::uint8_t(between(0, 255));
            r.locked = chance(20) ? kUnitLocked : 0;
            r.foreColor = between(0, 0xFFFFFF);
            r.backColor = between(0, 0xFFFFFF);
            t.unitExtras[u].description = description();
        }
        for (int s = 1; s <= t.systems.count(); ++s) {
            SystemRecord& r = t.systems[s];
            r.name.set(name(30));
            r.txPower_W = real(0.1, 100, 3);
            r.rxThreshold_dBm = real(-130, -60, 2);
            r.lineLoss_dB = real(0, 5, 2);
            r.antennaGain_dBi = real(-5, 20, 2);
            r.antennaHeight_m = real(1, 60, 1);
            t.systemExtras[s].supplementalLoss_dBpm = real(0, 1, 3);
            t.systemExtras[s].antennaType = chance(50) ? QString() : QStringLiteral("yagi6.ant");
        }
        for (int n = 1; n <= t.nets.count(); ++n) {
            NetRecord& r = t.nets[n];
            r.name.set(name(30));
            r.minFrequency_MHz = real(30, 400, 3);
            r.maxFrequency_MHz = r.minFrequency_MHz + real(0, 10, 3);
            r.polarization = std::int16_t(between(0, 1));
            r.climate = std::int16_t(between(1, 7));
            r.statisticsMode = std::int16_t(between(0, 3) + 100 * between(0, 2));
            r.timePercent = real(1, 99, 1);
            r.maxRebroadcasts = std::int16_t(between(0, 3));
            r.topology = std::int16_t((chance(70) ? kTopologyVisible : 0) + between(0, 2));
            t.additionalLossPercent[n] = double(real(0, 100, 4)) / 3;
            for (int u = 1; u <= t.units.count(); ++u) {
                const bool member = chance(60);
                if (!member && !chance(30)) continue;   // a non-member keeps values only sometimes
                // Role 3 is none of a topology's roles, as an older file may
                // hold it; so are the negative azimuths below.
                t.membership(n, u) = std::uint8_t((member ? kMemberBit : 0) | between(0, 3));
                // Systems beyond the list, as an older file may hold them.
                t.systemNumber(n, u) = std::int16_t(chance(10) ? t.systems.count() + between(1, 5) : between(0, t.systems.count()));
                const SystemRecord* s = t.systems.at(t.systemNumber(n, u));
                const int height = between(0, 3);
                t.antennaHeight_m(n, u) = height == 0 ? 0.0f : height == 1 && s && t.systemNumber(n, u) > 0
                                                                     ? s->antennaHeight_m   // own, equal to the system's
                                                                     : real(1, 80, 1);
                if (chance(40)) t.antennaAzimuth(n, u) = std::int16_t(kAimedAtUnit + between(1, t.units.count()));
                else t.antennaAzimuth(n, u) = std::int16_t(between(-1800, 3599));
                t.antennaElevation(n, u) = std::int16_t(chance(50) ? between(-900, 900) : 0);
            }
        }
        NetworkFileSettings& s = c.settings;
        s.mapFile = chance(50) ? QStringLiteral("/maps/area.map") : QString();
        s.landHeightFile = chance(50) ? QStringLiteral("clutter.txt") : QString();
        s.style.bytes = {std::uint8_t(between(0, 255)), std::uint8_t(between(0, 255)), std::uint8_t(between(0, 255))};
        s.style.propagationMode = between(0, 2);
        s.coverage.DMax = real(1, 100, 2);
        s.coverage.Contour = chance(50) ? -1 : 0;
        s.coverage.ThresholdMode = std::int16_t(between(0, 3));
        return c;
    }

private:
    std::mt19937 random_;
};

// Through a ".net" file's bytes.
NetworkFileContent throughNetFile(const NetworkFileContent& in) {
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(EncodeNetworkFile(in.tables, in.settings, bytes, error)) << error.toStdString();
    NetworkFileContent out;
    EXPECT_TRUE(DecodeNetworkFile(bytes, QStringLiteral("/n/t.net"), out, error)) << error.toStdString();
    return out;
}

// Through a text set's files, as a spreadsheet user's decimal comma writes them.
NetworkFileContent throughSet(const NetworkFileContent& in, QStringList* changed = nullptr) {
    TextSetWriteInput input;
    input.mainPath = QStringLiteral("/s/t.csv");
    input.separator = QLatin1Char(';');
    input.title = QStringLiteral("Velatra");
    input.decimalPoint = QStringLiteral(",");
    const TextSetBytes bytes = EncodeTextNetworkSet(in.tables, in.settings, input);
    std::map<QString, QByteArray> files;
    files[input.mainPath] = bytes[0];
    for (int f = 0; f < 4; ++f) files[TextSetFilePath(input.mainPath, TextSetFile(f))] = bytes[std::size_t(f + 1)];
    TextSetSource source;
    source.read = [&files](const QString& path, QByteArray& out, QString& error) {
        if (!files.count(path)) return error = path, false;
        out = files[path];
        return true;
    };
    source.exists = [&files](const QString& path) { return files.count(path) > 0; };
    NetworkFileContent out;
    out.tables = in.tables;   // what the set does not hold keeps its value
    out.settings = in.settings;
    const TextSetReadResult read = ReadTextNetworkSet(input.mainPath, source, out);
    EXPECT_EQ(read.outcome, LoadOutcome::Loaded) << read.error.toStdString();
    EXPECT_TRUE(read.skippedRows.isEmpty()) << read.skippedRows.join('\n').toStdString();
    EXPECT_TRUE(read.unplacedUnits.isEmpty()) << read.unplacedUnits.join('\n').toStdString();
    if (changed) *changed = read.changedValues;
    else EXPECT_TRUE(read.changedValues.isEmpty()) << read.changedValues.join('\n').toStdString();
    return out;
}

// Names are shown trimmed, and the set trims its fields: compared so.
template <class Records>
void expectNames(const Records& a, const Records& b, const char* what) {
    ASSERT_EQ(a.count(), b.count());
    for (int i = 1; i <= a.count(); ++i)
        EXPECT_EQ(a[i].name.trimmed(), b[i].name.trimmed()) << what << " " << i;
}

// Every value the user sees or that changes a result.
void expectSameNetwork(const NetworkFileContent& a, const NetworkFileContent& b, const std::string& leg) {
    SCOPED_TRACE(leg);
    const NetworkTables& x = a.tables;
    const NetworkTables& y = b.tables;
    expectNames(x.units, y.units, "unit");
    expectNames(x.systems, y.systems, "system");
    expectNames(x.nets, y.nets, "net");
    for (int u = 1; u <= x.units.count(); ++u) {
        UnitRecord p = x.units[u], q = y.units[u];
        p.name = q.name;
        EXPECT_TRUE(p == q) << "unit " << u;
        EXPECT_EQ(x.unitExtras[u].iconByte, y.unitExtras[u].iconByte) << "unit " << u;
        EXPECT_EQ(x.unitExtras[u].description, y.unitExtras[u].description) << "unit " << u;
    }
    for (int s = 1; s <= x.systems.count(); ++s) {
        SystemRecord p = x.systems[s], q = y.systems[s];
        p.name = q.name;
        EXPECT_TRUE(p == q) << "system " << s;
        EXPECT_TRUE(x.systemExtras[s] == y.systemExtras[s]) << "system " << s;
    }
    for (int n = 1; n <= x.nets.count(); ++n) {
        NetRecord p = x.nets[n], q = y.nets[n];
        p.name = q.name;
        EXPECT_TRUE(p == q) << "net " << n;
        EXPECT_EQ(x.additionalLossPercent[n], y.additionalLossPercent[n]) << "net " << n;
    }
    EXPECT_TRUE(x.membership == y.membership);
    EXPECT_TRUE(x.systemNumber == y.systemNumber);
    EXPECT_TRUE(x.antennaHeight_m == y.antennaHeight_m);
    EXPECT_TRUE(x.antennaAzimuth == y.antennaAzimuth);
    EXPECT_TRUE(x.antennaElevation == y.antennaElevation);
    EXPECT_TRUE(a.settings.style == b.settings.style);
    EXPECT_EQ(a.settings.mapFile, b.settings.mapFile);
    EXPECT_EQ(a.settings.landHeightFile, b.settings.landHeightFile);
    CoverageSettings c = a.settings.coverage, d = b.settings.coverage;
    // Not in the set's "$Coverage" row: a level and a text no window shows.
    c.Level = d.Level;
    c.Reserved = d.Reserved;
    EXPECT_TRUE(c == d);
}

// What the first save may change, and must name: names made one line,
// characters the ".net" code page lacks, and a member's values out of their
// ranges, read as their defaults (a system beyond the list as none, role 3
// as 0, a negative azimuth as due north) with one note each, counted in
// `memberNotes` by (net, unit). A non-member keeps its values as they are.
NetworkFileContent asEntered(const NetworkFileContent& in, QStringList& named,
                             std::map<std::pair<int, int>, int>& memberNotes) {
    NetworkFileContent out = in;
    NetworkTables& t = out.tables;
    const auto settle = [&named](auto& records, const char* what) {
        for (int i = 1; i <= records.count(); ++i) {
            bool flattened = false;
            records[i].name.set(OneLineName(records[i].name.text(), &flattened));
            if (flattened) named << QStringLiteral("%1 %2 one line").arg(QLatin1String(what)).arg(i);
        }
    };
    settle(t.units, "unit");
    settle(t.systems, "system");
    settle(t.nets, "net");
    for (int n = 1; n <= t.nets.count(); ++n)
        for (int u = 1; u <= t.units.count(); ++u) {
            if (!(t.membership(n, u) & kMemberBit)) continue;
            int& notes = memberNotes[{n, u}];
            if (t.systemNumber(n, u) > t.systems.count()) {
                t.systemNumber(n, u) = 0;
                ++notes;
            }
            if ((t.membership(n, u) & kRoleMask) >= 3) {
                t.membership(n, u) = kMemberBit;
                ++notes;
            }
            if (t.antennaAzimuth(n, u) < 0) {
                t.antennaAzimuth(n, u) = 0;
                ++notes;
            }
        }
    return out;
}

// The same content as the ".net" code page holds it.
NetworkFileContent inCodePage(const NetworkFileContent& in) {
    NetworkFileContent out = in;
    const auto fit = [](const QString& text) { return platform::fromCp1252(platform::toCp1252(text)); };
    for (int u = 1; u <= out.tables.units.count(); ++u) {
        out.tables.units[u].name.set(fit(out.tables.units[u].name.text()));
        out.tables.unitExtras[u].description = fit(out.tables.unitExtras[u].description);
    }
    for (int s = 1; s <= out.tables.systems.count(); ++s) out.tables.systems[s].name.set(fit(out.tables.systems[s].name.text()));
    for (int n = 1; n <= out.tables.nets.count(); ++n) out.tables.nets[n].name.set(fit(out.tables.nets[n].name.text()));
    return out;
}

class SavedNetworkRoundTrip : public networktest::FreshNetwork {};

TEST_F(SavedNetworkRoundTrip, NetSetNetSetKeepsEveryValueOrNamesIt) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator g(seed);
        const NetworkFileContent original = g.network();
        QStringList expectedNames;
        std::map<std::pair<int, int>, int> memberNotes;
        const NetworkFileContent entered = asEntered(original, expectedNames, memberNotes);
        int memberNoteCount = 0;
        for (const auto& [at, count] : memberNotes) memberNoteCount += count;

        // The ".net" save names every text whose characters it cannot hold;
        // the user saved anyway.
        const QStringList lossy = TextsOutsideCodePage(original.tables, original.settings);
        for (int u = 1; u <= original.tables.units.count(); ++u)
            if (!CharactersOutsideCodePage(original.tables.units[u].name.text()).isEmpty())
                EXPECT_TRUE(lossy.filter(QStringLiteral("unit %1 name").arg(u)).size() == 1) << "unit " << u;

        const NetworkFileContent net1 = throughNetFile(original);
        // Each name made one line and each member's value out of its range
        // is named when the file opens; nothing of a non-member is.
        for (const QString& n : expectedNames) {
            const QString what = n.section(' ', 0, 1);
            EXPECT_EQ(net1.changedValues.filter(QStringLiteral(": ") + what + QStringLiteral(" \"")).filter(QStringLiteral("became spaces")).size(), 1)
                << n.toStdString();
        }
        for (int n = 1; n <= original.tables.nets.count(); ++n)
            for (int u = 1; u <= original.tables.units.count(); ++u) {
                const auto expected = memberNotes.find({n, u});
                EXPECT_EQ(net1.changedValues.filter(QStringLiteral("net %1, unit %2 ").arg(n).arg(u)).size(),
                          expected == memberNotes.end() ? 0 : expected->second)
                    << "net " << n << ", unit " << u << "\n" << net1.changedValues.join('\n').toStdString();
            }
        expectSameNetwork(inCodePage(entered), net1, "first .net");

        const NetworkFileContent set1 = throughSet(net1);
        expectSameNetwork(net1, set1, ".net -> set");
        const NetworkFileContent net2 = throughNetFile(set1);
        EXPECT_TRUE(TextsOutsideCodePage(set1.tables, set1.settings).isEmpty());
        EXPECT_TRUE(net2.changedValues.isEmpty()) << net2.changedValues.join('\n').toStdString();
        expectSameNetwork(set1, net2, "set -> .net");
        const NetworkFileContent set2 = throughSet(net2);
        expectSameNetwork(net2, set2, ".net -> set again");

        // A set keeps every character: the entered network (any Unicode,
        // names one line) through a set first, with the members' values as
        // generated. Only those out of their ranges are named, each once.
        NetworkFileContent unsettled = entered;
        unsettled.tables.membership = original.tables.membership;
        unsettled.tables.systemNumber = original.tables.systemNumber;
        unsettled.tables.antennaAzimuth = original.tables.antennaAzimuth;
        QStringList changed;
        const NetworkFileContent unicode = throughSet(unsettled, &changed);
        EXPECT_EQ(changed.size(), memberNoteCount) << changed.join('\n').toStdString();
        for (const QString& c : changed)
            EXPECT_TRUE(c.contains(QStringLiteral("is beyond the")) || c.contains(QStringLiteral(": role 3 is none")) ||
                        c.contains(QStringLiteral(": antenna azimuth -")))
                << c.toStdString();
        expectSameNetwork(entered, unicode, "set with any character");
        if (HasFatalFailure() || HasFailure()) break;   // one seed's failures say enough
    }
}

// The units text file: export, then import, gives the same units; names
// with TABs and line breaks stay in their column, characters beyond the
// code page come back (the file is then UTF-8 with its mark).
TEST_F(SavedNetworkRoundTrip, UnitsTextExportAndImportKeepEveryUnit) {
    QTemporaryDir dir;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator g(seed);
        const NetworkFileContent generated = g.network();
        static_cast<NetworkTables&>(state()) = generated.tables;
        std::vector<int> all;
        for (int u = 1; u <= state().units.count(); ++u) all.push_back(u);
        const std::vector<int> written = ExportableUnits(all);
        const QString path = dir.filePath(QStringLiteral("units%1.txt").arg(seed));
        ASSERT_EQ(ExportUnitsToFile(path, all).status, ExportOutcome::Written);
        const UnitFileContent read = ReadUnitsTextFile(path);
        ASSERT_EQ(read.status, UnitFileContent::Read);
        EXPECT_TRUE(read.notes.isEmpty()) << read.notes.join('\n').toStdString();
        ASSERT_EQ(read.units.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            const int u = written[i];
            const UnitRecord& a = state().units[u];
            const UnitRecord& b = read.units[i].record;
            EXPECT_EQ(b.name.trimmed(), OneLineName(a.name.text()).trimmed()) << "unit " << u;
            EXPECT_EQ(b.flags & kUnitEnabled, a.flags & kUnitEnabled) << "unit " << u;
            // The file holds 7 significant digits.
            EXPECT_NEAR(b.latitude_deg, a.latitude_deg, 1e-6 * std::max(1.0f, std::fabs(a.latitude_deg)) * 10);
            EXPECT_NEAR(b.longitude_deg, a.longitude_deg, 1e-6 * std::max(1.0f, std::fabs(a.longitude_deg)) * 10);
            EXPECT_NEAR(b.elevation_m, a.elevation_m, 1e-6 * std::max(1.0f, std::fabs(a.elevation_m)) * 10);
            EXPECT_EQ(b.foreColor, a.foreColor);
            EXPECT_EQ(b.backColor, a.backColor);
            EXPECT_EQ(b.labelStyle, a.labelStyle);
            EXPECT_EQ(read.units[i].description, state().unitExtras[u].description) << "unit " << u;
        }
        if (HasFailure()) break;
    }
}

} // namespace

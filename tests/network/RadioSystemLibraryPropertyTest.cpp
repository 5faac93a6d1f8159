// The radio-system library over generated files: records padded with blanks
// and TABs, blank lines anywhere, every kind of line end mixed, a last record
// cut short. Listing, loading, adding and removing must read one list of
// systems, and adding or removing one system must leave every other as it
// was.
#include "network/RadioSystemLibrary.h"
#include "platform/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace network;

namespace {

// One system as the generated file holds it: its lines as written, padding
// included (fewer than six for a last record cut short).
struct GeneratedRecord {
    QStringList lines;
    QString name() const { return lines.value(0).trimmed(); }
};

struct GeneratedLibrary {
    std::vector<GeneratedRecord> records;
    QByteArray bytes;
    bool lastCutShort = false;
};

class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    GeneratedLibrary library() {
        GeneratedLibrary lib;
        const int count = pick(0, 7);
        for (int i = 0; i < count; ++i) lib.records.push_back(record(i));
        if (count > 0 && chance(0.3)) {
            const int cut = pick(1, 5);
            QStringList& last = lib.records.back().lines;
            last = last.mid(0, last.size() - cut);
            lib.lastCutShort = true;
        }
        QString text;
        blankLines(text);
        for (const GeneratedRecord& r : lib.records) {
            for (const QString& line : r.lines) {
                text += line + lineEnd();
                blankLines(text);
            }
        }
        if (!lib.records.empty() && chance(0.3) && text.endsWith(lineEnd(true))) text.chop(lineEnd(true).size());
        lib.bytes = platform::toCp1252(text);
        return lib;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    template <class T>
    const T& oneOf(const std::vector<T>& items) {
        return items[std::size_t(pick(0, int(items.size()) - 1))];
    }

    QString padding() {
        static const std::vector<QString> pads{"", "", "", " ", "  ", "\t", " \t"};
        return oneOf(pads);
    }
    QString blanks() { return padding().remove(QLatin1Char('\t')); }

private:
    GeneratedRecord record(int index) {
        static const std::vector<QString> stems{"Base VHF", "mobile", "Relais été", "10", "A", "Hand held", "Link-5"};
        static const std::vector<QString> numbers{"10", "0,5", "2.15", "-3", "1e3", " 25 ", "0.05"};
        static const std::vector<QString> antennas{"", "\tomni.ant", "\tYagi 6.ant", "\t"};
        static const std::vector<QString> losses{"", "\t0,05", "\t0.1", "\t"};
        GeneratedRecord r;
        // The index keeps names apart in any letter case.
        r.lines << padding() + oneOf(stems) + QString::number(index) + padding();
        for (int k = 0; k < 3; ++k) r.lines << padding() + oneOf(numbers) + padding();
        // A TAB splits lines 5 and 6 into their values: their padding is
        // blanks alone.
        r.lines << blanks() + oneOf(numbers) + oneOf(antennas);
        r.lines << blanks() + oneOf(numbers) + oneOf(losses) + blanks();
        return r;
    }

    QString lineEnd(bool last = false) {
        static const std::vector<QString> ends{"\r\n", "\n", "\r", "\n\r"};
        if (last) return m_lastEnd;
        m_lastEnd = oneOf(ends);
        return m_lastEnd;
    }

    void blankLines(QString& text) {
        static const std::vector<QString> blanks{"", " ", "\t", "   "};
        while (chance(0.15)) text += oneOf(blanks) + lineEnd();
    }

    std::mt19937 m_random;
    QString m_lastEnd;
};

// The fields a loaded system shows once the boxes trim them: what the user
// finds of a system whatever padding the file held.
LibrarySystemFields meaning(LibrarySystemFields f) {
    for (QString* field : {&f.name, &f.txPower_W, &f.rxThreshold_uV, &f.lineLoss_dB, &f.antennaGain_dBi,
                           &f.antennaType, &f.antennaHeight_m, &f.supplementalLoss_dBpm})
        *field = field->trimmed();
    return f;
}

QString shown(const QByteArray& bytes) {
    QString s = QString::fromLatin1(bytes);
    s.replace(QLatin1Char('\r'), QLatin1String("<CR>")).replace(QLatin1Char('\n'), QLatin1String("<LF>"));
    s.replace(QLatin1Char('\t'), QLatin1String("<TAB>"));
    return s;
}

QStringList namesOf(const std::vector<GeneratedRecord>& records) {
    QStringList names;
    for (const GeneratedRecord& r : records) names << r.name();
    return names;
}

// Every system of the library as it loads now, by name.
std::vector<std::optional<LibraryRecord>> loadAll(const QString& path, const QStringList& names) {
    std::vector<std::optional<LibraryRecord>> loaded;
    for (const QString& name : names) loaded.push_back(LoadLibrarySystem(path, name));
    return loaded;
}

// A library written by the program: CR LF after every line, no blank line.
void expectWrittenClean(const QByteArray& bytes, const QString& context) {
    QByteArray rest = bytes;
    rest.replace("\r\n", "");
    EXPECT_FALSE(rest.contains('\r') || rest.contains('\n')) << qPrintable(context);
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n")) << qPrintable(context);
    EXPECT_FALSE(bytes.startsWith("\r\n") || bytes.contains("\r\n\r\n")) << qPrintable(context);
}

LibrarySystemFields added(const QString& name) {
    return {name, QStringLiteral("5"), QStringLiteral("0,7"), QStringLiteral("1"), QStringLiteral("2.15"),
            QStringLiteral("omni.ant"), QStringLiteral("12"), QStringLiteral("0,05")};
}

TEST(RadioSystemLibraryProperty, ListLoadAddRemoveReadOneListOfSystems) {
    QTemporaryDir dir;
    const QString path = RadioSystemLibraryPath(3, dir.path());
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Generator gen(seed);
        const GeneratedLibrary lib = gen.library();
        const QString context = QStringLiteral("seed %1: %2").arg(seed).arg(shown(lib.bytes));
        testsupport::WriteFile(path, lib.bytes);
        const QStringList names = namesOf(lib.records);

        // Listing and loading read the records as generated.
        ASSERT_EQ(LibrarySystemNames(path), names) << qPrintable(context);
        const auto before = loadAll(path, names);
        for (std::size_t i = 0; i < lib.records.size(); ++i) {
            const QStringList& lines = lib.records[i].lines;
            ASSERT_TRUE(before[i]) << qPrintable(context);
            EXPECT_EQ(before[i]->lines, lines.size()) << qPrintable(context);
            EXPECT_EQ(before[i]->fields.txPower_W, lines.value(1)) << qPrintable(context);
            EXPECT_EQ(before[i]->fields.lineLoss_dB, lines.value(3)) << qPrintable(context);
            EXPECT_EQ(before[i]->fields.antennaHeight_m + (lines.value(5).contains(QLatin1Char('\t'))
                                                              ? QStringLiteral("\t") + before[i]->fields.supplementalLoss_dBpm
                                                              : QString()),
                      lines.value(5))
                << qPrintable(context);
        }

        // A name already there, in another letter case and padded, is refused.
        if (!names.isEmpty()) {
            const QString again = QStringLiteral(" ") + gen.oneOf(std::vector<QString>(names.begin(), names.end())).toUpper() +
                                  QStringLiteral("\t");
            EXPECT_EQ(AddSystemToLibrary(path, added(again)).change, LibraryChange::Refused) << qPrintable(context);
            EXPECT_EQ(testsupport::ReadFile(path), lib.bytes) << qPrintable(context);
        }

        // Adding: refused, the file untouched, after a last record cut
        // short; else the new system comes last and every other stays.
        const LibraryResult add = AddSystemToLibrary(path, added(QStringLiteral("  New system\t")));
        if (lib.lastCutShort) {
            EXPECT_EQ(add.change, LibraryChange::Refused) << qPrintable(context);
            EXPECT_TRUE(add.message.contains(names.back())) << qPrintable(add.message);
            EXPECT_EQ(testsupport::ReadFile(path), lib.bytes) << qPrintable(context);
        } else {
            ASSERT_EQ(add.change, LibraryChange::Changed) << qPrintable(context) << qPrintable(add.message);
            expectWrittenClean(testsupport::ReadFile(path), context);
            EXPECT_EQ(LibrarySystemNames(path), names + QStringList{QStringLiteral("New system")})
                << qPrintable(context);
            const auto after = loadAll(path, names);
            for (std::size_t i = 0; i < after.size(); ++i) {
                ASSERT_TRUE(after[i]) << qPrintable(context);
                EXPECT_EQ(meaning(after[i]->fields), meaning(before[i]->fields)) << qPrintable(context);
            }
            const auto fresh = LoadLibrarySystem(path, QStringLiteral("New system"));
            ASSERT_TRUE(fresh) << qPrintable(context);
            EXPECT_EQ(fresh->fields, added(QStringLiteral("New system"))) << qPrintable(context);
            testsupport::WriteFile(path, lib.bytes);
        }

        // Removing one system, named in another letter case: it alone goes,
        // the others keep their lines as read.
        if (names.isEmpty()) {
            EXPECT_EQ(RemoveSystemFromLibrary(path, QStringLiteral("Nobody")).change, LibraryChange::Unchanged);
            continue;
        }
        const int gone = gen.pick(0, int(names.size()) - 1);
        ASSERT_EQ(RemoveSystemFromLibrary(path, QStringLiteral("\t") + names[gone].toLower() + QStringLiteral(" ")).change,
                  LibraryChange::Changed)
            << qPrintable(context);
        expectWrittenClean(testsupport::ReadFile(path), context);
        QStringList left = names;
        left.removeAt(gone);
        EXPECT_EQ(LibrarySystemNames(path), left) << qPrintable(context);
        const auto after = loadAll(path, left);
        for (int i = 0, j = 0; i < names.size(); ++i) {
            if (i == gone) continue;
            ASSERT_TRUE(after[std::size_t(j)]) << qPrintable(context);
            EXPECT_EQ(after[std::size_t(j)]->fields, before[std::size_t(i)]->fields) << qPrintable(context);
            EXPECT_EQ(after[std::size_t(j)]->lines, before[std::size_t(i)]->lines) << qPrintable(context);
            ++j;
        }
    }
}

} // namespace

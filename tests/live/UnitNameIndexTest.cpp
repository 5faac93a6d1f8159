// Units found by name through the index: the same answer as comparing the
// call with every unit's name, whichever way the names were changed since
// the last question.
#include "live/UnitNameIndex.h"
#include "network/NetworkModel.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <random>

namespace {

using Units = network::Table<network::UnitRecord>;

// What the index must answer: the first unit whose trimmed name equals the
// trimmed call, letter case ignored.
int firstByComparing(const Units& units, const QString& call) {
    const QString wanted = call.trimmed();
    for (int i = 1; i <= units.count(); ++i)
        if (units[i].name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Units named(std::initializer_list<const char*> names) {
    Units units(int(names.size()));
    int i = 1;
    for (const char* n : names) units[i++].name.set(QString::fromUtf8(n));
    return units;
}

struct Lookup {
    const char* what;
    std::initializer_list<const char*> names;
    const char* call;
    int unit;
};

TEST(UnitNameIndex, FindsTheFirstUnitOfTheCall) {
    const Lookup cases[] = {
        {"exact", {"N0CALL", "W1ABC-9"}, "W1ABC-9", 2},
        {"letter case", {"n0call", "w1abc-9"}, "W1ABC-9", 2},
        {"blanks around the call", {"N0CALL"}, "  N0CALL ", 1},
        {"first of two", {"A", "DUP", "DUP"}, "dup", 2},
        {"none", {"N0CALL"}, "N0CAL", -1},
        {"a prefix is not the call", {"N0CALL-10"}, "N0CALL-1", -1},
        {"blank inside a name kept", {"My unit", "Myunit"}, "myunit", 2},
        {"accents and their case", {"Zürich", "ÉCOLE"}, "école", 2},
        {"blank call, first blank name", {"A", "", ""}, "", 2},
        {"name cut at 20", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "abcdefghijklmnopqrst", 1},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.what);
        const Units units = named(c.names);
        live::UnitNameIndex index;
        EXPECT_EQ(index.find(units, QString::fromUtf8(c.call)), c.unit);
        EXPECT_EQ(firstByComparing(units, QString::fromUtf8(c.call)), c.unit);
    }
}

// Every road by which a name changes, one at a time between questions.
TEST(UnitNameIndex, SeesEveryKindOfRename) {
    Units units = named({"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
    live::UnitNameIndex index;
    ASSERT_EQ(index.find(units, "charlie"), 3);

    const std::pair<const char*, std::function<void()>> renames[] = {
        {"set", [&] { units[3].name.set("ECHO"); }},
        {"bytes from a file", [&] { units[1].name.setBytes("CHARLIE ", 8); }},
        {"a whole record copied in", [&] { units[1] = units[2]; }},
        {"a name copied from another unit", [&] { units[4].name = units[2].name; }},
        {"the same table size, new names", [&] { units = named({"X", "CHARLIE", "ECHO", "BRAVO"}); }},
        {"a larger table", [&] { units = named({"X", "Y", "Z", "W", "charlie"}); }},
        {"a smaller table", [&] { units = named({"CHARLIE"}); }},
        {"moved in", [&] {
             Units other = named({"ECHO", "BRAVO"});
             units = std::move(other);
         }},
    };
    for (const auto& [what, rename] : renames) {
        SCOPED_TRACE(what);
        rename();
        for (const char* call : {"ALPHA", "bravo", "CHARLIE", "delta", "ECHO", "X", "charlie "})
            EXPECT_EQ(index.find(units, call), firstByComparing(units, call)) << call;
    }
}

TEST(UnitNameIndex, AgreesWithComparingThroughManyRandomRenames) {
    // Few distinct names over many units, so that names are shared, given
    // up and taken back, as stations do on a busy feed.
    const QString pool[] = {"", "N0CALL", "n0call", "W1ABC-9", "Zürich", "DIGI", " DIGI ", "WIDE1-1"};
    Units units(300);
    std::mt19937 random(7);
    live::UnitNameIndex index;
    for (int step = 0; step < 3000; ++step) {
        const int renamed = 1 + int(random() % 300);
        if (random() % 4 == 0) units[renamed].name = units[1 + int(random() % 300)].name;
        else units[renamed].name.set(pool[random() % std::size(pool)]);
        const QString call = pool[random() % std::size(pool)];
        ASSERT_EQ(index.find(units, call), firstByComparing(units, call)) << "step " << step;
    }
}

} // namespace

// The radio-system library on any bytes: the listing, the loading, the adding
// and the removal read one list of systems. Every listed name loads; adding
// a system either refuses and leaves the file as it was, or lists it last
// with every other system unchanged; removing one lists the others as before,
// each with the values it had.
#include "fuzz/FuzzSupport.h"
#include "network/RadioSystemLibrary.h"

#include <map>

using namespace network;

namespace {

LibrarySystemFields added() {
    return {QStringLiteral("Fuzz Sys"), QStringLiteral("5"),    QStringLiteral("0,7"), QStringLiteral("1"),
            QStringLiteral("2.15"),     QStringLiteral("omni.ant"), QStringLiteral("12"), QStringLiteral("0,05")};
}

// The values as the boxes show them once trimmed.
LibrarySystemFields meaning(LibrarySystemFields f) {
    for (QString* field : {&f.name, &f.txPower_W, &f.rxThreshold_uV, &f.lineLoss_dB, &f.antennaGain_dBi,
                           &f.antennaType, &f.antennaHeight_m, &f.supplementalLoss_dBpm})
        *field = field->trimmed();
    return f;
}

// Each name's system as it loads now (the last record of a name wins).
std::map<QString, LibrarySystemFields> loadAll(const QString& path, const QStringList& names) {
    std::map<QString, LibrarySystemFields> systems;
    for (const QString& name : names) {
        const std::optional<LibraryRecord> r = LoadLibrarySystem(path, name);
        fuzz::Check(r.has_value(), "a listed system does not load", name);
        fuzz::Check(r->lines >= 1 && r->lines <= 6, "a loaded record has no line count of 1 to 6", name);
        systems[name] = meaning(r->fields);
    }
    return systems;
}

void writeSeeds(const QString& folder) {
    const QString scratch = fuzz::EmptyScratchFolder(QStringLiteral("seeds"));
    const QString path = RadioSystemLibraryPath(0, scratch);
    LibrarySystemFields base = added();
    base.name = QStringLiteral("Base VHF");
    AddSystemToLibrary(path, base);
    fuzz::WriteSeed(folder, QStringLiteral("one.dat"), fuzz::ReadWholeFile(path));
    base.name = QStringLiteral("Mobile UHF");
    base.antennaType = QStringLiteral("Yagi 6.ant");
    AddSystemToLibrary(path, base);
    fuzz::WriteSeed(folder, QStringLiteral("two.dat"), fuzz::ReadWholeFile(path));
    // Hand-made shapes: a last record cut short, LF CR ends with blank lines.
    fuzz::WriteSeed(folder, QStringLiteral("cut.dat"), "Alpha\n10\n0.5\n2\n6\tomni.ant\n");
    fuzz::WriteSeed(folder, QStringLiteral("lfcr.dat"), "A\n\r1\n\r2\n\r3\n\r4\n\r5\n\r\n\rh\n\r6\n\r7\n\r8\n\r9\n\r10");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"radio_system_library", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = fuzz::EmptyScratchFolder(QStringLiteral("library"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = fuzz::WriteScratchFile(QStringLiteral("library/Radiosys07.dat"), bytes);
    fuzz::Check(path == RadioSystemLibraryPath(7, folder), "the scratch library is not where the program looks");

    const QStringList names = LibrarySystemNames(path);
    for (const QString& name : names) fuzz::Check(!name.isEmpty(), "a listed name is empty");
    const std::map<QString, LibrarySystemFields> before = loadAll(path, names);

    // Adding.
    const LibraryResult add = AddSystemToLibrary(path, added());
    if (add.change == LibraryChange::Changed) {
        fuzz::Check(LibrarySystemNames(path) == names + QStringList{added().name}, "an added system is not listed last",
                    LibrarySystemNames(path).join(QLatin1Char('|')));
        const std::map<QString, LibrarySystemFields> after = loadAll(path, names);
        fuzz::Check(after == before, "adding a system changed another");
        fuzz::Check(LoadLibrarySystem(path, added().name)->fields == added(), "an added system loads differently");
    } else {
        fuzz::Check(add.change == LibraryChange::Refused, "adding failed on a readable library", add.message);
        fuzz::Check(fuzz::ReadWholeFile(path) == bytes, "a refused adding changed the library");
    }
    fuzz::WriteScratchFile(QStringLiteral("library/Radiosys07.dat"), bytes);

    // Removing the first system: every record of its name goes, the others stay.
    if (names.isEmpty()) return 0;
    const QString gone = names.front();
    fuzz::Check(RemoveSystemFromLibrary(path, gone).change == LibraryChange::Changed, "a listed system is not removed");
    QStringList left;
    for (const QString& name : names)
        if (name.toLower() != gone.toLower()) left << name;
    fuzz::Check(LibrarySystemNames(path) == left, "removing a system changed the list of the others",
                LibrarySystemNames(path).join(QLatin1Char('|')));
    std::map<QString, LibrarySystemFields> expected = before;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.toLower() == gone.toLower() ? expected.erase(it) : std::next(it);
    fuzz::Check(loadAll(path, left) == expected, "removing a system changed another");
    return 0;
}

// The journal of a file set save, of any bytes: it is read as a journal only
// when it ends with its end mark and every member is a plain file name, and
// then reads back the same from the text the writer makes of it. Put in a
// scratch set's folder, it is finished only when it names exactly that set's
// members as the files stand; one that names none of them is another set's
// and stays whole; otherwise nothing in the folder changes. A journal the writer makes for that set (half its members already
// renamed) is finished: every member new, journal and staged files gone.
#include "fuzz/FuzzSupport.h"
#include "platform/SafeFileWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

const QByteArray kDigestA = QCryptographicHash::hash("old", QCryptographicHash::Sha256).toHex();
const QByteArray kDigestB = QCryptographicHash::hash("new", QCryptographicHash::Sha256).toHex();

void writeSeeds(const QString& folder) {
    const QByteArray a = kDigestA, b = kDigestB;
    fuzz::WriteSeed(folder, QStringLiteral("two"),
                    "file set journal 2\nm0 3 " + a + " 3 " + b + "\nm1 - - 3 " + b + "\nend of journal 2\n");
    fuzz::WriteSeed(folder, QStringLiteral("encoded"),
                    "file set journal 2\ncaf%E9.csv 3 " + a + " 3 " + b + "\nend of journal 1\n");
    fuzz::WriteSeed(folder, QStringLiteral("ordinary names"),
                    "file set journal 2\nMy%20net.csv 3 " + a + " 3 " + b + "\n100%25%20%28A%26B%2C%20v2%29_Unit.csv - - 3 " +
                        b + "\nend of journal 2\n");
    fuzz::WriteSeed(folder, QStringLiteral("cut"), "file set journal 2\nm0 3 " + a + " 3 " + b.left(20));
    fuzz::WriteSeed(folder, QStringLiteral("path"), "file set journal 2\n%2Ftmp%2Fx - - 3 " + b + "\nend of journal 1\n");
    fuzz::WriteSeed(folder, QStringLiteral("earlier"), "file set journal 1\n/tmp/x.csv\n");
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"file_set_journal", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<platform::FileSetJournalEntry> entries;
    if (!platform::ParseFileSetJournal(text, entries)) {
        fuzz::Check(entries.isEmpty(), "a refused journal names members", QString::fromLatin1(text.left(80)));
    } else {
        for (const auto& e : entries)
            fuzz::Check(!e.name.isEmpty() && !e.name.contains('/') && e.name != "." && e.name != ".." &&
                            !e.name.contains('\0'),
                        "a member that is no plain file name", QFile::decodeName(e.name));
        QList<platform::FileSetJournalEntry> again;
        fuzz::Check(platform::ParseFileSetJournal(platform::FileSetJournalText(entries), again) && again == entries,
                    "the journal does not read back as written", QString::number(entries.size()));
    }

    // The input as the journal of a two-member set, one member renamed.
    const QString folder = fuzz::EmptyScratchFolder(QStringLiteral("set"));
    const QStringList names{QStringLiteral("m0"), QStringLiteral("m1")};
    fuzz::WriteScratchFile(QStringLiteral("set/m0"), QByteArray("old"));
    fuzz::WriteScratchFile(QStringLiteral("set/m0.setnew"), QByteArray("new"));
    fuzz::WriteScratchFile(QStringLiteral("set/m1"), QByteArray("new"));
    const QString journal = QDir(folder).filePath(QStringLiteral("set.journal"));
    fuzz::WriteScratchFile(QStringLiteral("set/set.journal"), text);
    const QStringList before = filesIn(folder);
    const platform::FileSetState state = platform::FinishFileSetSave(journal, names);
    // A journal none of whose entries names this set's files is another
    // set's: it stays, its bytes whole (under its own set's journal name
    // where that is free), and this set is whole as its files stand.
    const bool anotherSets = platform::ParseFileSetJournal(text, entries) &&
                             std::none_of(entries.cbegin(), entries.cend(), [](const platform::FileSetJournalEntry& e) {
                                 return e.name == "m0" || e.name == "m1";
                             });
    if (state.whole && anotherSets) {
        QStringList left = filesIn(folder);
        fuzz::Check(left.removeAll(QStringLiteral("m0")) == 1 && left.removeAll(QStringLiteral("m1")) == 1,
                    "a member went beside another set's journal", filesIn(folder).join(' '));
        // A name the folder listing cannot spell (its own set's name in an
        // older code page) is not listed here.
        fuzz::Check(left.size() <= 1, "more than another set's journal stays beside the set", left.join(' '));
        if (left.size() == 1)
            fuzz::Check(fuzz::ReadWholeFile(QDir(folder).filePath(left.value(0))) == text,
                        "another set's journal is not kept whole", left.join(' '));
    } else if (!state.whole) {
        fuzz::Check(filesIn(folder) == before, "a journal not finished changed the folder", journal);
        fuzz::Check(fuzz::ReadWholeFile(QDir(folder).filePath(QStringLiteral("m0"))) == "old",
                    "a journal not finished replaced a member", journal);
    } else {
        fuzz::Check(filesIn(folder) == names, "a finished journal leaves the journal or a staged file",
                    filesIn(folder).join(' '));
    }

    // The writer's own journal for that set is finished.
    QList<platform::FileSetJournalEntry> own;
    own << platform::FileSetJournalEntry{"m0", 3, kDigestA, 3, kDigestB}
        << platform::FileSetJournalEntry{"m1", 3, kDigestA, 3, kDigestB};
    fuzz::EmptyScratchFolder(QStringLiteral("set"));
    fuzz::WriteScratchFile(QStringLiteral("set/m0"), QByteArray("old"));
    fuzz::WriteScratchFile(QStringLiteral("set/m0.setnew"), QByteArray("new"));
    fuzz::WriteScratchFile(QStringLiteral("set/m1"), QByteArray("new"));
    fuzz::WriteScratchFile(QStringLiteral("set/set.journal"), platform::FileSetJournalText(own));
    const platform::FileSetState finished = platform::FinishFileSetSave(journal, names);
    fuzz::Check(finished.whole, "the writer's journal is not finished", finished.problem);
    fuzz::Check(filesIn(folder) == names, "the journal or a staged file stays", filesIn(folder).join(' '));
    for (const QString& name : names)
        fuzz::Check(fuzz::ReadWholeFile(QDir(folder).filePath(name)) == "new", "a member is not the one saved last", name);
    return 0;
}

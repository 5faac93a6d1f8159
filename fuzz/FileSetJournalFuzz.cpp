// The journal of a file set save, of any bytes: it is read as a journal only
// when every member is an absolute path, and then reads back the same from
// the text the writer makes of it; finishing a journal of that many members
// (in a scratch folder) puts each waiting file in place and removes the
// journal.
#include "fuzz/FuzzSupport.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("two"), "file set journal 1\n/tmp/x.csv\n/tmp/x_Unit.csv\n");
    fuzz::WriteSeed(folder, QStringLiteral("encoded"), "file set journal 1\n/tmp/a%0Ab.csv\n/tmp/caf%E9.csv\n");
    fuzz::WriteSeed(folder, QStringLiteral("empty"), "file set journal 1\n");
    fuzz::WriteSeed(folder, QStringLiteral("relative"), "file set journal 1\nx.csv\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"file_set_journal", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> members;
    if (!platform::ParseFileSetJournal(text, members)) {
        fuzz::Check(members.isEmpty(), "a refused journal names members", QString::fromLatin1(text.left(80)));
        return 0;
    }
    for (const QByteArray& m : members)
        fuzz::Check(m.startsWith('/') && !m.contains('\0'), "a member that is no absolute path",
                    QFile::decodeName(m));
    QList<QByteArray> again;
    fuzz::Check(platform::ParseFileSetJournal(platform::FileSetJournalText(members), again) && again == members,
                "the journal does not read back as written", QString::number(members.size()));

    // As many members in a scratch folder, every other one still waiting.
    const QString folder = fuzz::EmptyScratchFolder(QStringLiteral("set"));
    QList<QByteArray> local;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString member = QDir(folder).filePath(QStringLiteral("m%1.csv").arg(i));
        local << QFile::encodeName(member);
        fuzz::WriteScratchFile(QStringLiteral("set/m%1.csv").arg(i), QByteArray("old"));
        if (i % 2 == 0) fuzz::WriteScratchFile(QStringLiteral("set/m%1.csv.setnew").arg(i), QByteArray("new"));
    }
    const QString journal = QDir(folder).filePath(QStringLiteral("set.journal"));
    fuzz::WriteScratchFile(QStringLiteral("set/set.journal"), platform::FileSetJournalText(local));
    QString error;
    fuzz::Check(platform::CompleteFileSetSave(journal, &error), "a journal is not finished", error);
    fuzz::Check(!QFile::exists(journal), "the journal stays", journal);
    for (qsizetype i = 0; i < local.size(); ++i)
        fuzz::Check(fuzz::ReadWholeFile(QFile::decodeName(local[i])) == QByteArray(i % 2 == 0 ? "new" : "old"),
                    "a member is not the one saved last", QFile::decodeName(local[i]));
    return 0;
}

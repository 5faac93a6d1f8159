// The language file and its cache on any bytes: the table parses within its
// limits with the language index clamped, and the cache gives back exactly
// the stamp and the language file it was written with.
#include "core/LanguageFile.h"
#include "fuzz/FuzzSupport.h"

using namespace langfile;

namespace {

const QString kStamp = QStringLiteral("12.12.2026 17:00:00\r\n");

QByteArray sampleLanguageFile() {
    const QStringList lines = {
        QStringLiteral("\tEnglish\tItaliano\tFrançais"),
        QStringLiteral("\tmul\t\tmul"),
        QStringLiteral("\t1252\t1252\t1252"),
        QStringLiteral("\t0\t0\t0"),
        QStringLiteral("\tOpen...\tApri\t Ouvrir"),
        QStringLiteral("\t Cancel \tAnnulla\tAnnuler"),
    };
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void writeSeeds(const QString& folder) {
    // The seed is a working copy: the cache's stamp line, then the file.
    fuzz::WriteSeed(folder, QStringLiteral("language.txt"), StampBytes(kStamp) + sampleLanguageFile());
    const QString cache = fuzz::ScratchFolder() + QStringLiteral("/language.bin");
    WriteCache(cache, kStamp, sampleLanguageFile());
    fuzz::WriteSeed(folder, QStringLiteral("language.bin"), fuzz::ReadWholeFile(cache));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"language_file", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::int16_t chosen = size >= 2 ? std::int16_t(data[0] | data[1] << 8) : 1;

    const LanguageTable table = ParseLanguageLines(bytes, chosen);
    fuzz::Check(table.names.size() <= 19, "more than 19 languages");
    fuzz::Check(table.texts.size() <= 5001, "texts beyond line 5000");
    if (table.texts.size() >= 3)   // line 2 was read: the index is clamped
        fuzz::Check(table.langueIndex >= 0 && table.langueIndex <= 19, "the language index is not clamped",
                    QString::number(table.langueIndex));

    // The cache written from these bytes gives them back after the stamp.
    const QString cache = fuzz::ScratchFolder() + QStringLiteral("/language.bin");
    QString error;
    fuzz::Check(WriteCache(cache, kStamp, bytes, &error), "the language cache cannot be written", error);
    fuzz::Check(CacheMatches(cache, kStamp), "the written cache does not match its stamp");
    fuzz::Check(ReadCache(cache) == StampBytes(kStamp) + bytes, "the language cache reads back differently");
    // Any bytes as a cache: unscrambled and scrambled again they are the same.
    fuzz::Check(Scramble(Unscramble(bytes)) == bytes, "the cache scrambling loses bytes");
    return 0;
}

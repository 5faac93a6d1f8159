// Zip extraction on any bytes: a refusal names the archive, nothing is ever
// written outside the extraction folder, no half-written file is left
// behind, and every regular file entry of an archive that was extracted is
// there (links, folders, pipes and devices are skipped and named). Run
// again with small bounds and only the tile's files wanted, nothing else is
// written and nothing beyond the bounds stays.
#include "fuzz/FuzzSupport.h"
#include "internet/ZipExtraction.h"

#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <ctime>

namespace {

const QByteArray kPassword = "fuzz";
constexpr std::time_t kSeedTime = 1700000000;   // 2023-11-14, any fixed time

// An archive written with the zip library: plain, deflated, in a folder and
// encrypted entries (classic or AES).
QByteArray makeArchive(const QString& path, zip_uint16_t encryption) {
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    fuzz::Check(z != nullptr, "cannot create a seed archive");
    static const char kTile[] = "N45W074 elevation samples, repeated repeated repeated repeated";
    static const char kNote[] = "a note";
    zip_source_t* tile = zip_source_buffer(z, kTile, sizeof kTile - 1, 0);
    const zip_int64_t t = zip_file_add(z, "N45W074.hgt", tile, ZIP_FL_OVERWRITE);
    zip_dir_add(z, "docs", 0);
    zip_source_t* note = zip_source_buffer(z, kNote, sizeof kNote - 1, 0);
    const zip_int64_t n = zip_file_add(z, "docs/readme.txt", note, ZIP_FL_OVERWRITE);
    zip_set_file_compression(z, zip_uint64_t(n), ZIP_CM_STORE, 0);
    // A fixed time on every entry, so that the plain seed is the same bytes
    // on every run (the encrypted ones still differ by their random salt).
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) zip_file_set_mtime(z, zip_uint64_t(i), kSeedTime, 0);
    if (encryption != ZIP_EM_NONE) zip_file_set_encryption(z, zip_uint64_t(t), encryption, kPassword.constData());
    fuzz::Check(zip_close(z) == 0, "cannot write a seed archive");
    return fuzz::ReadWholeFile(path);
}

void writeSeeds(const QString& folder) {
    const QString scratch = fuzz::ScratchFolder() + QStringLiteral("/seed.zip");
    fuzz::WriteSeed(folder, QStringLiteral("tiles.zip"), makeArchive(scratch, ZIP_EM_NONE));
    fuzz::WriteSeed(folder, QStringLiteral("encrypted.zip"), makeArchive(scratch, ZIP_EM_TRAD_PKWARE));
    if (zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        fuzz::WriteSeed(folder, QStringLiteral("aes.zip"), makeArchive(scratch, ZIP_EM_AES_256));
}

// Whether the entry says it was made on a Unix system as something other
// than a regular file (a link, folder, pipe, device or a kind no system
// has): the extraction skips those and names them.
bool saysItIsNoRegularFile(zip_t* z, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return false;
    const unsigned kind = (attributes >> 16) & S_IFMT;
    return kind != 0 && kind != S_IFREG;
}

// The bare names of the archive's regular file entries, read with the zip
// library.
QStringList entryFiles(const QString& path) {
    QStringList names;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z) return names;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (saysItIsNoRegularFile(z, zip_uint64_t(i))) continue;
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        QString name = raw ? QString::fromUtf8(raw) : QString();
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (!name.isEmpty() && name != QLatin1String(".")) names << name;
    }
    zip_discard(z);
    return names;
}

// The same archive with small bounds and only tile files wanted: nothing
// else is written, and nothing beyond the bounds stays.
void checkTilesOnly(const QString& archive, const QStringList& entries) {
    const QString tilesOnly = fuzz::EmptyScratchFolder(QStringLiteral("unzip-tiles"));
    internet::UnzipOptions small;
    small.wanted = [](const QString& name) { return name.endsWith(QLatin1String(".hgt"), Qt::CaseInsensitive); };
    small.largestEntry_bytes = 64 << 10;
    small.largestArchive_bytes = 96 << 10;
    small.mostEntries = 8;
    QString smallError;
    const bool smallDone = UnzipFile(archive, tilesOnly, small, &smallError);
    qint64 total_bytes = 0;
    for (const QFileInfo& file : QDir(tilesOnly).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        fuzz::Check(file.isFile() && small.wanted(file.fileName()) && entries.contains(file.fileName()),
                    "a file that was not wanted was left in the folder", file.fileName());
        fuzz::Check(file.size() <= small.largestEntry_bytes, "an entry beyond the bound stayed", file.fileName());
        total_bytes += file.size();
    }
    fuzz::Check(total_bytes <= small.largestArchive_bytes, "an archive wrote beyond its bound");
    if (!smallDone) fuzz::CheckNamesFile(smallError, archive, "a refused archive is not named");
}

} // namespace

// Full malloc stacks, so that scripts/lsan.supp can name the zip library
// function whose own leak on a failed entry it suppresses.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"zip_extraction", writeSeeds});
    internet::SetUnzipPasswordPrompt([](const QString&, bool) { return std::optional<QString>(QString::fromLatin1(kPassword)); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString archive = fuzz::WriteScratchFile(QStringLiteral("fuzzed.zip"), data, size);
    const QString area = fuzz::EmptyScratchFolder(QStringLiteral("unzip"));
    const QString folder = area + QStringLiteral("/out");
    QDir().mkpath(folder);
    QString error;
    const bool done = UnzipFile(archive, folder, &error);

    fuzz::Check(QDir(area).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) == QStringList{QStringLiteral("out")},
                "an archive wrote outside its folder");
    fuzz::Check(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
                "an archive made a folder inside the extraction folder");
    const QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QStringList entries = entryFiles(archive);
    checkTilesOnly(archive, entries);
    for (const QString& file : written)
        fuzz::Check(entries.contains(file), "a file that is no entry was left in the folder", file);
    if (!done) {
        fuzz::CheckNamesFile(error, archive, "a refused archive is not named");
        return 0;
    }
    for (const QString& entry : entries) fuzz::Check(written.contains(entry), "an entry was not extracted", entry);
    return 0;
}

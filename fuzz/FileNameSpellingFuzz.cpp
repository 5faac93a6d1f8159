// File names of any bytes: each is spelled without a slash, names Qt can
// spell keep their spelling, and the file opens through the spelled path with
// the bytes it holds.
#include "fuzz/FuzzSupport.h"
#include "platform/NativeNames.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("ascii"), "plain.net");
    fuzz::WriteSeed(folder, QStringLiteral("utf8"), "caf\xc3\xa9.net");
    fuzz::WriteSeed(folder, QStringLiteral("cp1252"), "caf\xe9.net");
    fuzz::WriteSeed(folder, QStringLiteral("mixed"), "\x80uro \xc3\xa9t\xe9 \xf0\x9f\x93\xa1.bmp");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"file_name_spelling", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A file name: no slash, no NUL, not "." or "..", at most 255 bytes.
    QByteArray name;
    for (std::size_t i = 0; i < size && name.size() < 255; ++i)
        if (data[i] != '/' && data[i] != 0) name.append(char(data[i]));
    if (name.isEmpty() || name == "." || name == "..") return 0;

    const QString spelled = platform::SpelledName(name);
    fuzz::Check(!spelled.isEmpty() && !spelled.contains(QLatin1Char('/')) && !spelled.contains(QChar(0)),
                "a name is spelled empty or with a slash", spelled);
    if (platform::IsSpellableName(name))
        fuzz::Check(spelled == QFile::decodeName(name), "a name Qt can spell is spelled otherwise", spelled);

    const QByteArray folder = QFile::encodeName(fuzz::EmptyScratchFolder(QStringLiteral("names")));
    const QByteArray native = folder + '/' + name;
    FILE* file = std::fopen(native.constData(), "wb");
    if (!file) return 0;   // a name this file system refuses
    std::fwrite(name.constData(), 1, std::size_t(name.size()), file);
    std::fclose(file);
    QString error;
    const QString path = platform::SpellablePath(native, &error);
    fuzz::Check(!path.isEmpty(), "no spelling for a file", error);
    QFile spelledFile(path);
    fuzz::Check(spelledFile.open(QIODevice::ReadOnly) && spelledFile.readAll() == name,
                "the spelled path does not lead to the file", path);
    fuzz::Check(platform::NativePath(path) == native || platform::NativePath(path).endsWith('/' + name),
                "the spelled path leads back elsewhere", path);
    ::unlink(native.constData());
    return 0;
}

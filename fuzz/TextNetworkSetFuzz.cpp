// The text network file set reader on any bytes. The input holds the files of
// one set separated by NUL bytes: the main file, then the network, unit,
// system and net-data files. A refusal names a file of the set and a line;
// whatever is read is written as a set again, which reads back and writes
// out the very same bytes.
#include "fuzz/FuzzSupport.h"
#include "network/NetworkModel.h"
#include "network/TextNetworkFile.h"

#include <map>

using namespace network;

namespace {

const QString kMain = QStringLiteral("/fuzz/set/Net.csv");

std::map<QString, QByteArray> splitSet(const QByteArray& bytes) {
    std::map<QString, QByteArray> files;
    const QList<QByteArray> parts = bytes.split('\0');
    for (qsizetype i = 0; i < parts.size() && i < 5; ++i)
        files[i == 0 ? kMain : TextSetFilePath(kMain, TextSetFile(i - 1))] = parts[i];
    return files;
}

TextSetSource sourceOf(const std::map<QString, QByteArray>& files) {
    TextSetSource s;
    s.read = [&files](const QString& path, QByteArray& bytes, QString& error) {
        const auto it = files.find(path);
        if (it == files.end()) {
            error = path + QStringLiteral(": no such file");
            return false;
        }
        bytes = it->second;
        return true;
    };
    s.exists = [&files](const QString& path) { return files.count(path) > 0; };
    return s;
}

TextSetWriteInput writeInput() {
    TextSetWriteInput in;
    in.mainPath = kMain;
    in.title = QStringLiteral("Velatra");
    return in;
}

QByteArray joined(const TextSetBytes& set) {
    QByteArray out;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (i) out += '\0';
        out += set[i];
    }
    return out;
}

// Reads a set into a fresh network; the written form when it was read.
bool readAndWrite(const std::map<QString, QByteArray>& files, QByteArray& written, QString& error) {
    NetworkFileContent content;
    ReDimNetwork(content.tables, 2, 10, 3);
    const TextSetReadResult r = ReadTextNetworkSet(kMain, sourceOf(files), content);
    if (r.outcome != LoadOutcome::Loaded) {
        error = r.error;
        return false;
    }
    content.settings.pictures = r.pictures;
    written = joined(EncodeTextNetworkSet(content.tables, content.settings, writeInput()));
    return true;
}

void writeSeeds(const QString& folder) {
    NetworkTables t;
    ReDimNetwork(t, 2, 10, 3);
    t.units[2].latitude_deg = 45.5f, t.units[2].longitude_deg = -73.25f;
    t.units[2].name.set(QStringLiteral("Hill, \"north\""));
    t.membership(2, 2) = 0x81;
    t.systemNumber(2, 2) = 3;
    t.antennaAzimuth(2, 2) = kAimedAtUnit + 4;
    t.membership(2, 4) = 0x80;
    t.antennaAzimuth(2, 4) = 455;
    t.antennaElevation(2, 4) = -20;
    t.systemExtras[3].antennaType = QStringLiteral("Yagi.ant");
    NetworkFileSettings settings;
    settings.mapFile = QStringLiteral("area.map");
    settings.pictures = {QStringLiteral("a.png")};
    TextSetWriteInput in = writeInput();
    fuzz::WriteSeed(folder, QStringLiteral("comma.set"), joined(EncodeTextNetworkSet(t, settings, in)));
    in.separator = QLatin1Char(';');
    in.decimalPoint = QStringLiteral(",");
    fuzz::WriteSeed(folder, QStringLiteral("semicolon.set"), joined(EncodeTextNetworkSet(t, settings, in)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"text_network_set", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::map<QString, QByteArray> files = splitSet(bytes);
    QByteArray written;
    QString error;
    if (!readAndWrite(files, written, error)) {
        fuzz::Check(error.startsWith(QStringLiteral("/fuzz/set/Net")) && error.contains(QStringLiteral(": line ")),
                    "a refused set does not name its file and line", error);
        return 0;
    }
    QByteArray again;
    fuzz::Check(readAndWrite(splitSet(written), again, error), "a written set cannot be read", error);
    fuzz::Check(again == written, "a written set reads back differently");
    return 0;
}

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
    // A listed name in another letter case is looked for among these.
    s.list = [&files](const QString& folder) {
        QStringList names;
        for (const auto& [path, bytes] : files)
            if (path.startsWith(folder) && !path.mid(folder.size()).contains(QLatin1Char('/')))
                names << path.mid(folder.size());
        return names;
    };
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

    // Characters the code page lacks (written as UTF-8), an own height equal
    // to its system's, an aimed member's tilt, a member without a system.
    t.units[2].name.set(QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    t.antennaHeight_m(2, 2) = t.systems[3].antennaHeight_m;
    t.antennaElevation(2, 2) = 35;
    t.membership(1, 3) = 0x80;
    t.systemNumber(1, 3) = 0;
    fuzz::WriteSeed(folder, QStringLiteral("unicode.set"), joined(EncodeTextNetworkSet(t, settings, in)));

    // Number cells holding text, a name over two lines and a system beyond
    // the list, as a spreadsheet may leave them.
    const QByteArray main = "\"V\"\r\n$Version\r\n4000\r\n,\r\n$Include\r\n/fuzz/set/Net_Network.csv\r\n"
                            "/fuzz/set/Net_Unit.csv\r\n/fuzz/set/Net_System.csv\r\n/fuzz/set/Net_NetData.csv\r\n";
    const QByteArray network = "\"V\"\r\n$Net\r\na,b,c\r\n1,3,1\r\n";
    const QByteArray units = "\"V\"\r\n$Unit\r\nh\r\n1,\"Top\r\nHill\",1,45\xC2\xB0" "42'N,7,0,0,0,0,0,,0\r\n"
                             "2,b,1,n/a,7,0,0,0,0,0,,0\r\n3,c,1,46,7,#VALUE!,0,0,0,0,,0\r\n";
    const QByteArray systems = "\"V\"\r\n$System\r\nh\r\n1,s,nan,0,0,omni.ant,2,1,-107\r\n";
    const QByteArray netData = "\"V\"\r\n$NetRole\r\nNet/Unit,1,2\r\n1,1,1\r\n$NetSystem\r\n1,9,0\r\n"
                               "$NetAntHeight\r\n1,\"1 own\",x\r\n";
    fuzz::WriteSeed(folder, QStringLiteral("text-in-numbers.set"),
                    main + '\0' + network + '\0' + units + '\0' + systems + '\0' + netData);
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

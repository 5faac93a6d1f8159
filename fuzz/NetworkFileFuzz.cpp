// The network file reader (.net) on any bytes: a refusal names the file, and
// whatever it accepts is written again in format 4000 and read back the same.
#include "fuzz/FuzzSupport.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetworkModel.h"

using namespace network;

namespace {

const QString kPath = QStringLiteral("/networks/Fuzzed.net");

QByteArray encode(const NetworkFileContent& content) {
    QByteArray bytes;
    QString error;
    // A text read from a file fits its 16-bit length again.
    fuzz::Check(EncodeNetworkFile(content.tables, content.settings, bytes, error),
                "a network that was read cannot be written", error);
    return bytes;
}

void writeSeeds(const QString& folder) {
    NetworkTables small;
    ReDimNetwork(small, 1, 2, 1);
    NetworkFileSettings plain;
    plain.mapFile = QStringLiteral("area.map");
    QByteArray bytes;
    QString error;
    EncodeNetworkFile(small, plain, bytes, error);
    fuzz::WriteSeed(folder, QStringLiteral("small.net"), bytes);

    NetworkTables filled;
    ReDimNetwork(filled, 2, 3, 2);
    for (int u = 1; u <= 3; ++u) {
        filled.units[u].longitude_deg = -73.5f + u;
        filled.units[u].latitude_deg = 45.25f - u;
        filled.units[u].name.set(QStringLiteral("Site %1").arg(u));
        filled.unitExtras[u].description = QStringLiteral("line one\r\nline two");
    }
    NetworkFileSettings settings = plain;
    settings.pictures = {QStringLiteral("a.bmp"), QStringLiteral("b.jpg")};
    settings.radioSysIndex = 3;
    settings.landHeightFile = QStringLiteral("heights.dat");
    EncodeNetworkFile(filled, settings, bytes, error);
    fuzz::WriteSeed(folder, QStringLiteral("filled.net"), bytes);

    // A name over two lines and a member's system beyond the list, as
    // another program may write them.
    filled.units[1].name.set(QStringLiteral("Top\r\nHill\tNorth"));
    filled.membership(1, 1) = 0x80;
    filled.systemNumber(1, 1) = 9;
    EncodeNetworkFile(filled, settings, bytes, error);
    fuzz::WriteSeed(folder, QStringLiteral("settled.net"), bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"network_file", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    NetworkFileContent content;
    QString error;
    if (!DecodeNetworkFile(bytes, kPath, content, error)) {
        fuzz::CheckNamesFile(error, kPath, "a refused network file is not named");
        return 0;
    }
    const QByteArray written = encode(content);
    NetworkFileContent again;
    fuzz::Check(DecodeNetworkFile(written, kPath, again, error), "a written network cannot be read", error);
    fuzz::Check(again.format == 4000, "a written network is not in format 4000");
    fuzz::Check(encode(again) == written, "a written network reads back differently");
    return 0;
}

// The grid definition file on any text, and the grid it selects: a file that
// falls short is named in the reason, and positions are written and read back
// on whatever ellipsoid the file gave.
#include "coordinates/CoordinateState.h"
#include "coordinates/GridSystems.h"
#include "coordinates/UtmMgrs.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ProgramFolder.h"

#include <cmath>

namespace {

const QString kFileName = QStringLiteral("FUZZGRID.DAT");

void writeSeeds(const QString& folder) {
    // The program ships one; the TAB form and a comma decimal beside it.
    const QByteArray shipped = fuzz::ReadWholeFile(QStringLiteral(VLT_SOURCE_DIR "/data/GEOSYS.DAT"));
    if (!shipped.isEmpty()) fuzz::WriteSeed(folder, QStringLiteral("GEOSYS.DAT"), shipped);
    fuzz::WriteSeed(folder, QStringLiteral("tabs.dat"), "Swiss grid\r\n6377397,155\r\n6356078.963\r\n3\t600000\t200000\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("short.dat"), "Local\r\n6378388\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"grid_system", writeSeeds});
    platform::SetProgramFolder(fuzz::ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(kFileName, data, size);
    const GridDefinition def = ReadGridDefinition(path);
    if (!def.complete) fuzz::CheckNamesFile(def.error, path, "a grid file that falls short is not named");
    else fuzz::Check(def.error.isEmpty(), "a complete grid file carries an error", def.error);

    // Selected as the program does it, then used for a position both ways.
    SetGridSystem(kFileName);
    const QString expected = def.complete ? def.displayName : QStringLiteral("QRA");
    fuzz::Check(coordinateState().GridSystem == expected, "the grid file selects another system",
                coordinateState().GridSystem);
    const double lon = -73.5, lat = 45.25;
    const QString text = FormatUtmMgrs(lon, lat);
    float lonBack = 0, latBack = 0;
    if (!text.isEmpty() && ParseUtmMgrs(text, lonBack, latBack))
        fuzz::Check(std::isfinite(lonBack) && std::isfinite(latBack), "a grid reference reads back as no number", text);
    return 0;
}

// The two text files of the combined coverage on any bytes: the coverage
// data file's lines (line 1 a range line, the rest data lines) and the
// combined-coverage settings file. Lines read as blocks carry finite numbers
// and levels that come back as level codes; a settings file leaves the block
// size within 1..50, the signal unit within 0..3 and the link direction 0 or
// 1, and every message names the file.
#include "core/ProgramSettings.h"
#include "coverage/CombinedSettingsFile.h"
#include "coverage/CoverageDataFile.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "fuzz/FuzzSupport.h"
#include "network/NetworkModel.h"

#include <cmath>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("data.txt"),
                    "Range\t40.0dB\t-97.0dBm\r\nMobile unit\t3\tCar\t 46.50000\t 007.50000\t300.0\r\n"
                    "Latitude\tLongitude\tRx(dB)\tBest unit\r\n 46.51234\t 007.51234\t-000.5\t2\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("net.cov"),
                    "1223.122\r\nValley\r\nCar\r\n1\r\n5\r\n1\r\n40\r\n-107\r\n-67\r\n1\r\n100\r\n50\r\n200\r\n"
                    "00FFFF\r\n1\r\nTower\t1\t45\tomni.ant\t-2\t\r\n0\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"coverage_files", writeSeeds});
    network::ReDimNetwork(1, 3, 1);
    network::state().nets[1].name.set(QStringLiteral("Valley"));
    network::state().units[2].name.set(QStringLiteral("Car"));
    network::state().units[1].name.set(QStringLiteral("Tower"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty()) {
        const coverage::RangeLine range = coverage::ReadRangeLine(lines[0]);
        fuzz::Check(range.problem.isEmpty() == (range.width_dB > 0), "range width usable exactly when above 0");
        for (int i = 1; i < lines.size(); ++i) {
            const coverage::DataLine line = coverage::ReadDataLine(lines[i]);
            if (line.kind != coverage::DataLineKind::Block) continue;
            fuzz::Check(std::isfinite(line.block.latitude_deg) && std::isfinite(line.block.longitude_deg) &&
                            std::isfinite(line.block.level_dB),
                        "finite block numbers");
            const std::int16_t code = coverage::LevelCodeOf(line.block.level_dB);
            fuzz::Check(code < coverage::kLevelNoProfile, "a level never reads as a mark");
        }
    }
    const coverage::CombinedSettingsLoad load = coverage::ApplyCombinedSettings(bytes, QStringLiteral("fuzz.cov"));
    for (const QString& m : load.messages) fuzz::Check(m.contains(QStringLiteral("fuzz.cov")), "messages name the file", m);
    const coverage::CoverageState& cs = coverage::coverageState();
    fuzz::Check(cs.CombinedSignalUnit >= 0 && cs.CombinedSignalUnit <= 3, "signal unit 0..3");
    fuzz::Check(cs.CombinedLinkDirection == 0 || cs.CombinedLinkDirection == 1, "link direction 0 or 1");
    const int block = programSettings().coverage.CombSize_px;
    fuzz::Check(block >= coverage::kMinCoverageBlockSize_px && block <= coverage::kMaxCoverageBlockSize_px, "block size 1..50");
    return 0;
}
